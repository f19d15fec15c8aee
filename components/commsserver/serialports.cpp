/*
 * Builds the list of serial devices that are offered for selection. Qt's hardware ports come
 * first, sorted by port name, followed by the /dev/pts pseudo-terminals this process can read and
 * write, sorted by number. Each choice pairs a device path with display text from SerialPortText.
 */
#include "serialports.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>

#include <algorithm>
#include <unistd.h>

QString SerialPortText(const QString& name, const QString& description, std::optional<quint16> vendorId,
                       std::optional<quint16> productId)
{
    QString text = name;
    // The text is the name, then " – description" when there is one, then "(vvvv:pppp)" in
    // four-digit lowercase hex only when both ids are known. Example: vendor 0x403 and product
    // 0x6001 give "(0403:6001)".
    if (!description.isEmpty())
        text += QStringLiteral(" \u2013 ") + description;
    if (vendorId && productId)
        text += QStringLiteral(" (%1:%2)")
                    .arg(*vendorId, 4, 16, QLatin1Char('0'))
                    .arg(*productId, 4, 16, QLatin1Char('0'));
    return text;
}

std::vector<SerialPortChoice> SerialPortChoices()
{
    std::vector<SerialPortChoice> choices;
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(),
              [](const QSerialPortInfo& a, const QSerialPortInfo& b) { return a.portName() < b.portName(); });
    for (const QSerialPortInfo& port : ports) {
        const std::optional<quint16> vendor =
            port.hasVendorIdentifier() ? std::optional(port.vendorIdentifier()) : std::nullopt;
        const std::optional<quint16> product =
            port.hasProductIdentifier() ? std::optional(port.productIdentifier()) : std::nullopt;
        choices.push_back(
            {port.systemLocation(), SerialPortText(port.portName(), port.description(), vendor, product)});
    }

    // Qt lists hardware only; a pseudo-terminal is what a simulated or bridged line uses.
    const QDir pts(QStringLiteral("/dev/pts"));
    std::vector<int> numbers;
    // QDir::System is needed to list device entries; names that are not numbers are skipped.
    for (const QString& name : pts.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int number = name.toInt(&ok);
        // access() with R_OK | W_OK keeps only the terminals this process may both read and write.
        if (ok && ::access(QFile::encodeName(pts.filePath(name)).constData(), R_OK | W_OK) == 0)
            numbers.push_back(number);
    }
    // A numeric sort puts pts/10 after pts/9, which a sort of the names as strings would not.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers)
        choices.push_back({QStringLiteral("/dev/pts/%1").arg(number),
                           SerialPortText(QStringLiteral("pts/%1").arg(number),
                                          QStringLiteral("pseudo-terminal"), std::nullopt, std::nullopt)});
    return choices;
}
