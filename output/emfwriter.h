#pragma once

#include <QByteArray>
#include <QPaintDevice>
#include <QSize>
#include <QString>

#include <memory>

class CEmfPaintEngine;

// A paint device that keeps what a QPainter draws on it as an enhanced metafile (EMF):
// pens, brushes, lines, polylines, rectangles, text, so that office and drawing programs
// open the picture as vectors.
class CEmfDevice : public QPaintDevice
{
public:
    // A picture of `size` pixels at `dpi` dots per inch; `description` goes into its header.
    CEmfDevice(QSize size, QString description, int dpi = 96);
    ~CEmfDevice() override;
    CEmfDevice(const CEmfDevice&) = delete;
    CEmfDevice& operator=(const CEmfDevice&) = delete;

    QPaintEngine* paintEngine() const override;

    // The whole metafile, once the painter has ended; empty before.
    QByteArray data() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    QString m_description;
    int m_dpi;
    std::unique_ptr<CEmfPaintEngine> m_engine;
};
