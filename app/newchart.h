#pragma once

#include "newchartrules.h"

#include "capture/channel.h"
#include "capture/chartdata.h"

#include <QDialog>

#include <functional>

class CAddressEdit;
class CChartRecorderDoc;
class CKnob;
class CNumEdit;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "New Scope": sets up a new scope with one channel (its drive parameter, analog or
// digital channel 1, node address), its time per division and its scope information.
// The caller creates the new empty scope on OK and hands it to ApplyToView.
class CNewChart : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplate = 163;
    // `protocol` reads the current comms protocol id; `commsSettings` runs the main window's
    // Communications command (then the dialog reads the protocol again and redoes the address).
    CNewChart(std::function<int()> protocol, std::function<void()> commsSettings, QWidget* parent = nullptr);
    ~CNewChart() override;

    // The New command and the start-up dialog set it; without it a dialog the user has hidden
    // ends at once as OK, with the defaults.
    void setShowAlways(bool on) { m_showAlways = on; }
    int exec() override;
    // Applies the dialog's choices to a new empty scope through the model's edit commands.
    void ApplyToView(CChartRecorderDoc& doc) const;

    // The choices as OK left them (the defaults before).
    const CChannel& channel() const { return m_channel; }
    bool isDigital() const { return m_toDigital; }
    const ChartData& chartData() const { return m_chart; }
    const QString& scopeInfo() const { return m_scopeInfo; }

public slots:
    void accept() override;

signals:
    // The Help button: topic kTemplate; the selection dialog's Help passes its own topic.
    void helpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnBrowse();
    void OnParameterEdited();
    void OnCommsSettings();
    void OnTimeDivKnob(int position);
    void OnSecondsBox(double seconds);
    // Shows the time per division in the knob and the seconds box.
    void ShowTimePerDiv();
    // The address control under the protocol in force: an unset IP address shows as the
    // control's placeholder.
    void ShowAddress(const QString& address);

    std::function<int()> m_protocol;
    std::function<void()> m_commsSettings;
    bool m_showAlways = false;
    bool m_opened = false;
    int m_protocolId = 0;

    CChannel m_channel;
    ChartData m_chart;
    QString m_scopeInfo;
    bool m_toDigital = false;
    int m_turn = 0; // of the time/div knob, 0..5

    // What the selection dialog handed over; dropped once the user types in the box.
    NewChartRules::Browsed m_browsed;
    QString m_browsedDescription;
    QString m_browsedUnits;
    int m_targetRow = 0;

    QLineEdit* m_parameter;
    QToolButton* m_browse;
    QCheckBox* m_digital;
    QLineEdit* m_description;
    QPushButton* m_comms;
    CAddressEdit* m_address;
    QPlainTextEdit* m_info;
    CKnob* m_timeDiv;
    CNumEdit* m_seconds;
};
