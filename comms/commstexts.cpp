#include "commstexts.h"

QString ObjectErrorText(std::int32_t code, std::int32_t menu, std::int32_t parameter)
{
    if (code == -172)
        return QStringLiteral("Communications failure - check connections.");
    if (code == -156 || code == -151)
        return QStringLiteral("Parameter %1 does not exist.")
            .arg(QString::asprintf("#%02d.%02d", static_cast<int>(menu), static_cast<int>(parameter)));
    return QStringLiteral("Error %1").arg(code);
}
