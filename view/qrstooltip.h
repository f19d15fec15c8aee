#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QTimer;

// The tip window: a borderless popup with a bold title and a wrapped body ("~m" is a line
// break, "~~" a tilde) that appears after the pointer has rested 500 ms in its owner's
// hot rectangle and goes when the pointer leaves it or a key or button is pressed.
class CQRSToolTip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHoverDelayMs = 500;
    static constexpr int kLeaveCheckMs = 1000;
    static constexpr int kWrapWidth = 300;
    static constexpr int kOffset = 16;

    explicit CQRSToolTip(QWidget* owner);
    ~CQRSToolTip() override;

    // Arms the tip for a hot rectangle of the owner (its coordinates) with this text; it
    // shows after the hover delay unless the pointer leaves the rectangle first.
    void activate(const QRect& hotRect, const QString& title, const QString& body);
    // Hides the tip and forgets the armed rectangle.
    void dismiss();

    QString title() const { return m_title; }
    QString body() const { return m_body; }
    QRect hotRect() const { return m_hot; }
    // The size the texts need: wrapped body at 300 pixels, the title above it.
    QSize sizeForTexts() const;
    // "~m" -> line break, "~~" -> "~".
    static QString expandBody(const QString& text);

signals:
    // Sent to the owner when the tip appears.
    void shown();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showNow();
    void checkLeft();
    bool pointerInHotRect() const;

    QWidget* m_owner;
    // The application whose events the tip watches; null once it is gone, which happens
    // first when the tip belongs to an object that outlives it (a static at exit).
    QPointer<QObject> m_filtered;
    QRect m_hot;
    QString m_title;
    QString m_body;
    QTimer* m_hoverTimer;
    QTimer* m_leaveTimer;
};
