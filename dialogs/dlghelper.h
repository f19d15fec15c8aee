#pragma once

#include "capture/channelsettings.h"

#include <QDialog>
#include <QStringList>

#include <array>

class QLineEdit;

// The "Automation Interface Helper": a read-only overview of the eight analog channels, as
// the automation interface sees them (what a program reads with ReadParameterInfo).
class CDlgHelper : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 209;
    static constexpr int kChannels = 8;
    // The fields of each channel's group, in their order.
    static const QStringList kFieldLabels;
    static const QString kEmptyChannelText;

    explicit CDlgHelper(const std::array<ChannelSettings, kChannels>& channels, QWidget* parent = nullptr);

    // What each field of a channel's group shows, in kFieldLabels' order.
    static QStringList FieldTexts(const ChannelSettings& channel);
    // The field box of channel 0..7, field 0..8.
    QLineEdit* field(int channel, int fieldIndex) const;

private:
    std::array<std::array<QLineEdit*, 9>, kChannels> m_fields{};
};
