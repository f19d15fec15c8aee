#pragma once

#include <QString>

// The decimal separator of the user's locale, read once and cached; "." when the
// locale gives none. Scope files and exports write numbers with it.
QString DecimalSeparator();

// Replaces the cached separator (an empty text re-reads the locale on next use).
// Lets a caller, and tests, write files as a user of another locale would.
void OverrideDecimalSeparator(const QString& separator);
