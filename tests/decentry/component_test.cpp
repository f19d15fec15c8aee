// The box is created the way the program creates its components, by class identifier
// through the library's factory, and in Qt Designer through its widget plugin.
#include "platform/componentfactory.h"
#include "velquist/dectext.h"

#include <QJsonArray>
#include <QPluginLoader>
#include <QWidget>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

#include <gtest/gtest.h>

#include <memory>

TEST(DecTextComponent, CreatedByClassIdentifierThroughTheLibraryFactory)
{
    QWidget parent;
    // The identifier goes in lower-cased, so the factory has to find the class from that form. The
    // result comes back as a plain QObject parented to the given widget.
    QObject* made = ComponentFactory::createControl(QString::fromLatin1(DecText::ClassId).toLower(), &parent);
    auto* box = qobject_cast<DecText*>(made);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->parent(), &parent);
    // Made through the factory rather than the designer plugin, the box is at run time, where Text
    // and Divisor refuse access.
    EXPECT_FALSE(box->isDesignTime());
    // Driven late-bound, as the program drives it.
    EXPECT_TRUE(box->setProperty("DecimalPlaces", 2));
    EXPECT_TRUE(box->setProperty("MaxValue", 6000));
    // Value is set after MaxValue, so 1234 falls inside the limits and is not dropped as out of
    // range.
    EXPECT_TRUE(box->setProperty("Value", 1234));
    EXPECT_EQ(box->property("Value").toInt(), 1234);

    // An identifier that no plugin lists yields null, not some fallback object.
    EXPECT_EQ(
        ComponentFactory::createControl(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), &parent),
        nullptr);

    // The library names its class and version in its metadata.
    int serving = 0;
    for (const ComponentFactory::PluginInfo& info : ComponentFactory::plugins()) {
        // Plugins whose "classIds" metadata lacks DecText's identifier are skipped. Exactly one
        // must serve it, so a duplicate registration also fails the count.
        if (!info.metaData.value(QStringLiteral("classIds"))
                 .toArray()
                 .contains(QString::fromLatin1(DecText::ClassId)))
            continue;
        ++serving;
        EXPECT_EQ(info.metaData.value(QStringLiteral("name")).toString(), QStringLiteral("Velquist"));
        EXPECT_FALSE(info.metaData.value(QStringLiteral("version")).toString().isEmpty());
    }
    EXPECT_EQ(serving, 1);
}

TEST(DecTextComponent, DesignerPluginCreatesADesignTimeBox)
{
    QPluginLoader loader(QStringLiteral(VELQUIST_DESIGNER_PLUGIN));
    QObject* root = loader.instance();
    ASSERT_NE(root, nullptr) << loader.errorString().toStdString();
    auto* widgets = qobject_cast<QDesignerCustomWidgetInterface*>(root);
    ASSERT_NE(widgets, nullptr);
    EXPECT_EQ(widgets->name(), QStringLiteral("DecText"));
    EXPECT_EQ(widgets->includeFile(), QStringLiteral("velquist/dectext.h"));

    // With no parent given, the caller owns the widget, and unique_ptr deletes it.
    std::unique_ptr<QWidget> widget(widgets->createWidget(nullptr));
    auto* box = qobject_cast<DecText*>(widget.get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isDesignTime());
    box->setValue(250);
    // At design time Text can be read: 250 shown with two decimal places reads "2.50".
    EXPECT_EQ(box->property("Text").toString(), QStringLiteral("2.50"));
    // Divisor is refused at design time too, with SetNotPermitted rather than the run-time error.
    EXPECT_EQ(box->setDivisor(5), DecText::Error::SetNotPermitted);
}
