#pragma once

#include "instrumentcontrol.h"

#include <QColor>

// A two-state push button of an instrument front panel: lit in the caller's colour when on,
// dim when off ("Enabled", "Autoscale Y", a channel selector). Only the user's click or
// Space reports a change; a group's one-down rule is the caller's.
class CStateButton : public CInstrumentControl
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor colour READ colour WRITE setColour)

public:
    explicit CStateButton(QWidget* parent = nullptr);
    explicit CStateButton(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The lit colour; a dark green unless set.
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);

    bool isOn() const { return m_on; }
    // Programmatic: never reports.
    void setOn(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void interrupt(Interruption why) override;

private:
    void userToggle();

    QString m_caption;
    QColor m_colour{0x1E, 0x4B, 0x00};
    bool m_on = false;
    bool m_pressed = false; // held down by the mouse or Space, drawn pushed in
    bool m_mouseDown = false;
};
