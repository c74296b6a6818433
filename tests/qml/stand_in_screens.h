#pragma once
#include <QVariantList>
#include <QVariantMap>
#include <list>
#include <memory>

class ControllerFixture;
class NodesController;
class SocksPortController;

// Real screen controllers over stand-in services, for the QML tests and the screenshot scenes:
// each screen gets a scripted loopback back end of its own and a connection mode that stays in
// whatever state it is put.
class StandInScreens
{
public:
    StandInScreens();
    ~StandInScreens();

    // The connect screen's controllers ("controller", "home", "navigator") with a PRO plan
    // (65 GB and 23 days left), a high-speed node in use, smart mode, websites enabled by the
    // back end, and the button in options' state (0 disconnected, 1 connecting, 2 connected,
    // 3 disconnecting); wintun: the transparent mode on.
    QVariantMap connectScreen(const QVariantMap &options);
    // A nodes screen's controller whose list (groups as the back end writes them) arrives
    // answerDelayMs after it asks; current is the node in use, as the back end writes a node,
    // with its "group" (empty: none).
    NodesController *nodesScreen(const QVariantList &groups, const QVariantMap &current, int answerDelayMs);

    // The settings screen's controllers ("controller", "home"; "connect" is null) over a store and
    // a VPN set up as options say: smart (bool), socksPort (stored, 0 automatic), allowLan,
    // wintunAvailable (the build has the transparent mode), wintunMode (stored on),
    // connected (live, with portInUse as its SOCKS port and 12343 as its HTTP port),
    // websiteEnabled (the back end's website flag); this computer is 192.168.1.20.
    QVariantMap settingsScreen(const QVariantMap &options);
    // The SOCKS port screen's controller: socksPort stored (0 automatic), portText typed over it
    // (with automatic off), busy (a save waits for the live connection to come back).
    SocksPortController *socksPortScreen(const QVariantMap &options);

private:
    ControllerFixture &newFixture(bool withWintun = false);

    std::list<std::unique_ptr<ControllerFixture>> m_fixtures;
};
