#pragma once

#include "instrumentcontrol.h"

// A two-state lever switch of an instrument front panel with a caption for each side
// ("Rising" / "Falling"; the first is off, the second on), the active side lit. Only the
// user's click, Space or an arrow key towards a side reports a change.
class CSwitch : public CInstrumentControl
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)

public:
    explicit CSwitch(QWidget* parent = nullptr);
    CSwitch(const QString& offCaption, const QString& onCaption, QWidget* parent = nullptr);

    QString offCaption() const { return m_captions[0]; }
    QString onCaption() const { return m_captions[1]; }
    void setCaptions(const QString& offCaption, const QString& onCaption);

    // Vertical (the default): the lever points up for off and down for on, the captions
    // stacked beside it. Horizontal: off caption, lever, on caption in a row.
    Qt::Orientation orientation() const { return m_orientation; }
    void setOrientation(Qt::Orientation orientation);

    bool isOn() const { return m_on; }
    // Programmatic: never reports.
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Geometry
    {
        QRectF plate;           // the lever's mounting plate
        QRectF captionRects[2]; // off, on
    };
    Geometry geometry() const;
    QSize plateSize() const;
    void userSet(bool on);

    QString m_captions[2];
    Qt::Orientation m_orientation = Qt::Vertical;
    bool m_on = false;
    bool m_pressed = false;
};
