import QtQuick

// The project's text element. Plain text by default: most texts come from the server or another
// computer, and Text's automatic format would render markup in them (and fetch <img> sources).
Text {
    textFormat: Text.PlainText
}
