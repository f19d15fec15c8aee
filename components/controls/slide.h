#pragma once

#include "instrumentcontrol.h"

// A horizontal slide control of an instrument front panel: a caption above, a groove with a
// handle, and a scale with a few numbered marks below ("Max. samples (*10,000)"). Only the
// user's drag, click, wheel or keys report a value.
class CSlide : public CInstrumentControl
{
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)

public:
    explicit CSlide(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // The value is clamped into the new range (without a report).
    void setRange(int min, int max);

    int value() const { return m_value; }
    // Programmatic: clamps into the range and never reports.
    void setValue(int value);

    int singleStep() const { return m_singleStep; }
    void setSingleStep(int step);
    // A tenth of the range (at least 1) until set.
    int pageStep() const;
    void setPageStep(int step);
    // The spacing of the numbered marks; 0 (the default) picks one that fits.
    void setLabelStep(int step);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void interrupt(Interruption why) override;

private:
    struct Geometry
    {
        QRectF caption;
        QRectF groove;
        double left = 0; // x of the minimum and the maximum
        double right = 0;
        QRectF handle;
        double scaleTop = 0;
    };
    Geometry geometry() const;
    int labelStep(double width) const;
    double xOf(const Geometry& g, int value) const;
    int valueAt(const Geometry& g, double x) const;
    void userSet(int value);

    QString m_caption;
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    int m_singleStep = 1;
    int m_pageStep = 0;
    int m_labelStep = 0;
    bool m_dragging = false;
    double m_grabOffset = 0; // pointer x minus handle centre at the press
    int m_wheelRest = 0;
};
