#pragma once

#include "comms/comms.h"
#include "fakeloopserver.h"
#include "files/chartrecorderdoc.h"
#include "platform/clock.h"
#include "platform/userprompt.h"
#include "view/chartrecorderview.h"

#include "components/graph/graph.h"

#include <QImage>
#include <QPainter>

#include <memory>

// A scope window's document and view with no window around them, at 1920 x 1080, drawn into
// an image as the screen would draw them.
struct OffscreenScope
{
    FakeLoopServer server;
    ManualClock clock{1000.0};
    ScriptedUserPrompt prompt;
    CChartRecorderDoc doc{std::make_unique<CComms>(&server), clock};
    CChartRecorderView view{doc};
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    OffscreenScope()
    {
        view.resize(1920, 1080);
        view.Layout();
    }
    // Both graphs painted.
    void paint()
    {
        QPainter p(&image);
        view.analogGraph().render(p, QRectF(view.analogGraph().geometry()));
        view.digitalGraph().render(p, QRectF(view.digitalGraph().geometry()));
    }
};
