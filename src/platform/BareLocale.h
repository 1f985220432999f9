#pragma once

// On a system with no locale set up (LANG unset or "C", as in a fresh container or a minimal
// install) the character type becomes "C.UTF-8" before the toolkit starts. The toolkit makes the
// same switch itself, but Qt 6.8 also prints a warning about it at every start, even for --help.
// The C and C.UTF-8 locales differ only in their character type. A locale the user did choose
// is left as it is. Call before the first application object exists.
void UseUtf8OnABareLocale();
