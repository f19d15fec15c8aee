// A tip window, and a whole scope view with its tip, destroyed after the application
// object, as happens to a benchmark's static scope at exit. Passing is ending with
// status 0: before the tip window checked for its application, this crashed.
#include "comms/comms.h"
#include "files/chartrecorderdoc.h"
#include "isolatedfolders.h"
#include "platform/clock.h"
#include "tests/capture/fakeloopserver.h"
#include "view/chartrecorderview.h"
#include "view/qrstooltip.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    testsupport::isolateFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FakeLoopServer server;
    ManualClock clock{1000.0};
    auto app = std::make_unique<QApplication>(argc, argv);

    auto owner = std::make_unique<QWidget>();
    auto* tip = new CQRSToolTip(owner.get());
    tip->activate(QRect(0, 0, 10, 10), QStringLiteral("title"), QStringLiteral("body"));
    auto doc = std::make_unique<CChartRecorderDoc>(std::make_unique<CComms>(&server), clock);
    auto view = std::make_unique<CChartRecorderView>(*doc);
    view->resize(800, 600);
    view->Layout();

    app.reset();
    view.reset();
    doc.reset();
    owner.reset();
    std::puts("clean");
    return 0;
}
