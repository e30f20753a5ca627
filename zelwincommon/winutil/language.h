#pragma once
// The one place where the display library decides between its Japanese and English texts.
namespace internal {
bool japanese_ui();
}
