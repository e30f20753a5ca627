#pragma once
// Switches the process to a locale whose decimal separator is a comma (German), built on
// the fly with localedef when the system has not generated one. Returns false when no such
// locale can be had. restore_c_locale() goes back to "C".
bool use_decimal_comma_locale();
void restore_c_locale();
