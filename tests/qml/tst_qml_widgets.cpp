#include "qml_test_setup.h"

#include <QQuickStyle>
#include <QtQuickTest>

// Material, as in the application.
class Setup : public QmlTestSetup
{
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Material")); }
};

QUICK_TEST_MAIN_WITH_SETUP(kivo_qml_widgets, Setup)
#include "tst_qml_widgets.moc"
