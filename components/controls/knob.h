#pragma once

#include "instrumentcontrol.h"

#include <QStringList>

#include <optional>

// A rotary knob of an instrument front panel: either a multi-turn knob whose minimum and
// maximum meet at an end stop at the top of the dial (turning on past one end goes on
// from the other, and the pass is reported as in KnobMoves), or a stop knob (a rotary
// switch) clamped at its ends, optionally with named positions drawn around the dial.
// Only user input (drag, wheel, keys) and stepBy() report positions.
class CKnob : public CInstrumentControl
{
    Q_OBJECT
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(int singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(int pageStep READ pageStep WRITE setPageStep)

public:
    enum class Kind
    {
        MultiTurn,
        Stop
    };

    explicit CKnob(QWidget* parent = nullptr);
    CKnob(Kind kind, int min, int max, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    // Named positions make the knob a stop knob.
    void setKind(Kind kind);
    bool wrapping() const { return m_kind == Kind::MultiTurn; }

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // The position is clamped into the new range (without a report).
    void setRange(int min, int max);

    // Named positions 0 .. n-1, drawn around the dial with the current one lit; the knob
    // becomes a stop knob over them. An empty list goes back to a numbered scale.
    void setPositionCaptions(const QStringList& captions);
    QStringList positionCaptions() const { return m_names; }

    // The title drawn above the dial ("Offset", "Time / Div").
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);

    int position() const { return m_position; }
    // Programmatic: clamps into the range and never reports.
    void setPosition(int position);

    int singleStep() const { return m_singleStep; }
    void setSingleStep(int step);
    // A tenth of the range (at least 1) until set.
    int pageStep() const;
    void setPageStep(int step);

    // Turns the knob by `delta` single units as the user would: reports every position passed.
    void stepBy(int delta);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A position the user turned the knob to; a pass over the end stop of a multi-turn
    // knob comes as the two ends in turn (see KnobMoves).
    void positionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void interrupt(Interruption why) override;

private:
    // Where the parts lie in the widget: the dial, its scale ring and the labels around.
    struct Geometry
    {
        QPointF centre;
        double radius = 0; // of the dial body
        double tick = 0;   // length of a major scale mark
        QRectF captionRect;
    };
    struct Margins
    {
        int left = 0; // beside the dial, for labels
        int right = 0;
        int top = 0;    // caption and labels above
        int bottom = 0; // labels below
        int caption = 0;
    };
    Margins margins() const;
    Geometry geometry() const;
    static double tickLength(double radius);
    // Degrees clockwise from the top of the dial.
    double angleOf(double position) const;
    double arcSpan() const;
    double arcStart() const;
    std::optional<double> pointerAngle(const QPointF& at) const;
    // The labels drawn around the dial, by position: the names, or numbers at scale steps.
    QList<QPair<int, QString>> labels() const;
    QRectF labelRect(const Geometry& g, int position, const QString& text) const;
    int labelAt(const QPointF& at) const;
    void turn(int delta);

    Kind m_kind = Kind::MultiTurn;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_singleStep = 1;
    int m_pageStep = 0; // 0: a tenth of the range
    QString m_caption;
    QStringList m_names;

    bool m_dragging = false;
    std::optional<double> m_dragAngle;
    double m_dragRest = 0.0; // turned but not yet a whole unit
    int m_wheelRest = 0;     // eighths of a degree short of a notch
};
