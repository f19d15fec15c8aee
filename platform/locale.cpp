/*
 * Caches the decimal separator in one mutex-guarded string, so the locale is read once; an
 * override just replaces that string.
 */
#include "locale.h"

#include <QLocale>
#include <QMutex>

namespace {

QMutex mutex;
QString cached;

} // namespace

QString DecimalSeparator()
{
    QMutexLocker lock(&mutex);
    if (cached.isEmpty()) {
        cached = QLocale::system().decimalPoint();
        if (cached.isEmpty())
            cached = QStringLiteral(".");
    }
    return cached;
}

void OverrideDecimalSeparator(const QString& separator)
{
    QMutexLocker lock(&mutex);
    cached = separator;
}
