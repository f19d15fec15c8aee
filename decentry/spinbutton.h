#pragma once

#include "dectextrules.h"

#include <QWidget>

namespace Velquist {

// One of the two spin buttons: draws its released or pressed picture and reports the
// mouse; what a press does is the box's business.
class SpinButton final : public QWidget
{
    Q_OBJECT

public:
    SpinButton(SpinDirection direction, QWidget* parent);

    SpinDirection direction() const { return m_direction; }
    bool isPressedPicture() const { return m_pressed; }
    // The last press came from the pointer itself (not sent by a program), so the
    // application's button state tells whether it is still held.
    bool pressedByPointer() const { return m_byPointer; }
    void setPressedPicture(bool pressed);

signals:
    void pressed();
    void released();
    void doubleClicked();
    // The pointer moved over the button with the left button up: a release went elsewhere.
    void abandoned();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    SpinDirection m_direction;
    bool m_pressed = false;
    bool m_byPointer = false;
};

} // namespace Velquist
