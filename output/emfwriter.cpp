#include "emfwriter.h"

#include <QPaintEngine>

// Placeholder until the writer lands: a device that records nothing.
class CEmfPaintEngine : public QPaintEngine
{
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return User; }
};

CEmfDevice::CEmfDevice(QSize size, QString description, int dpi)
    : m_size(size), m_description(std::move(description)), m_dpi(dpi),
      m_engine(std::make_unique<CEmfPaintEngine>())
{
}

CEmfDevice::~CEmfDevice() = default;

QPaintEngine* CEmfDevice::paintEngine() const
{
    return m_engine.get();
}

QByteArray CEmfDevice::data() const
{
    return {};
}

int CEmfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    default:
        return QPaintDevice::metric(metric);
    }
}
