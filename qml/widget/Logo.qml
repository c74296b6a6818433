import QtQuick

Image {
    source: "qrc:/assets/images/logo.png"
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
}
