#pragma once
// A user-interface font with the Japanese glyphs: without one, Japanese labels and message
// boxes show empty boxes in place of their characters.
#include <QFont>
#include <QString>

// Every Japanese text of the window: the menu labels and the messages.
QString JapaneseUiTexts();
// Whether the font itself (not a fallback) has a glyph for every character of text but blanks.
bool FontHasGlyphs(const QFont& font, const QString& text);
// base when it has the glyphs of text; else the first installed family for Japanese that has
// them all (preferring Noto Sans CJK JP), at base's size; base when there is none.
QFont FontWithGlyphs(const QFont& base, const QString& text);
// On a Japanese system: makes such a font the application's font.
void UseFontWithJapaneseGlyphs();
