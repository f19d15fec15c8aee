// Shows a value in a decimal entry box, spins it once, and prints what the box reads.
#include <velquist/dectext.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    DecText box;
    int changes = 0;
    QObject::connect(&box, &DecText::Change, [&changes] { ++changes; });
    box.setDecimalPlaces(3);
    box.setValue(12345);
    const QLineEdit* text = box.findChild<QLineEdit*>();
    std::printf("%s %d %d\n", qPrintable(text ? text->text() : QString()), box.value(), changes);
    return 0;
}
