#pragma once

#include "documentfollower.h"

#include "capture/measurements.h"
#include "view/viewarithmetic.h"

#include <QWidget>

#include <array>

class CChartRecorderDoc;
class PanelHost;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The "Cursors" panel: the readouts of the active scope's two measurement cursors, which
// the view hands it, and the cursor colours. Its four groups arrange themselves in one to
// four columns as the panel widens.
class CPanelCursors : public QWidget
{
    Q_OBJECT

public:
    explicit CPanelCursors(PanelHost& host, QWidget* parent = nullptr);

    // The colour buttons take the active scope's cursor colours, and follow that scope's
    // chart edits.
    void Refresh();
    // Follows `doc`, the scope that became active (null: none).
    void Bind(CChartRecorderDoc* doc) { m_follower.follow(doc); }
    // The view's readouts: X in seconds, Y in display units.
    void ShowReadouts(bool digital, const CursorReadouts& readouts);
    // The view's figures of one set between its cursors: a table below the readouts, shown
    // while the cursors are.
    void ShowMeasurements(const CursorMeasurements& measurements);
    int columns() const { return m_columns; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Readout
    {
        DigitalX1,
        DigitalX2,
        DigitalPeriod,
        AnalogX1,
        AnalogY1,
        AnalogX2,
        AnalogY2,
        AnalogPeriod,
        AnalogAmplitude,
        ReadoutCount
    };
    QLineEdit* addReadout(Readout which, QGroupBox* group, int row, const QString& caption,
                          const QString& unit);
    QPushButton* addColourButton(int cursor, QGroupBox* group, int row);
    // The active scope, whose chart announcements the panel follows.
    CChartRecorderDoc* document();
    void chooseColour(int cursor);
    void showColour(int cursor, std::uint32_t colour);
    void arrange();
    // The measurements go below the readout groups, wherever these stand.
    void placeMeasurements();

    PanelHost& m_host;
    DocumentFollower m_follower{
        *this, [this](CChartRecorderDoc& doc) {
            connect(&doc, &CChartRecorderDoc::chartDataChanged, this, &CPanelCursors::Refresh);
            connect(&doc, &CChartRecorderDoc::scopeReloaded, this, &CPanelCursors::Refresh);
        }};
    QGroupBox* m_digital;
    std::array<QGroupBox*, 3> m_analogGroups{}; // cursor 1, cursor 2, measurements
    std::array<QLineEdit*, ReadoutCount> m_readouts{};
    std::array<QPushButton*, 2> m_colourButtons{};
    QGroupBox* m_measurements;
    std::array<QLabel*, 2> m_spans{};        // analog, digital: the span and its frequency
    std::array<QTableWidget*, 2> m_tables{}; // analog, digital
    int m_columns = 1;
};
