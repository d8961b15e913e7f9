import QtQuick
import QtQuick.Controls
import Wimsy

// The sign-in choice of a new user: get the mobile app on a second device and pair with it, or
// sign in. The store badges open the mobile edition's store pages in the browser.
AccountPage {
    id: screen

    // The store pages, deployment settings handed in by the route.
    property string appStoreUrl
    property string googlePlayUrl
    readonly property var texts: AppLocalizations.of(screen)

    component StoreBadge: AbstractButton {
        id: badge
        property string asset
        property string url
        implicitWidth: 135
        implicitHeight: 40
        enabled: url !== ""
        hoverEnabled: true
        opacity: down ? 0.7 : 1
        contentItem: AssetImage {
            asset: badge.asset
            width: badge.width
            height: badge.height
        }
        onClicked: Qt.openUrlExternally(url)
    }

    AssetImage {
        anchors.horizontalCenter: parent.horizontalCenter
        asset: "assets/images/pair_or_sign_in.svg"
        width: Math.min(parent.width, 240)
        height: width * 0.75
    }

    Label {
        width: parent.width
        text: screen.texts.get_second_device_ready_or_sign_in
        font: Style.title
        color: Style.ink
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    Label {
        width: parent.width
        text: screen.texts.install_on_second_device
        font: Style.body
        color: Style.inkSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }

    // Shown as a link; there is no guide to open yet.
    LinkButton {
        objectName: "howToInstall"
        anchors.horizontalCenter: parent.horizontalCenter
        text: screen.texts.how_to_install
        font.pixelSize: Style.fontLabel
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Style.spacingMedium

        StoreBadge {
            objectName: "appStoreBadge"
            asset: "assets/images/logo_appstore.svg"
            url: screen.appStoreUrl
            Accessible.name: "App Store"
        }
        StoreBadge {
            objectName: "googlePlayBadge"
            asset: "assets/images/logo_google_play.svg"
            url: screen.googlePlayUrl
            Accessible.name: "Google Play"
        }
    }

    Item { width: 1; height: Style.spacingSmall }

    PrimaryButton {
        objectName: "secondDeviceReady"
        width: parent.width
        text: screen.texts.got_second_device_ready
        onClicked: RouterConfiguration.router.push("/pairOptions")
    }

    LinkButton {
        objectName: "signIn"
        anchors.horizontalCenter: parent.horizontalCenter
        text: screen.texts.sign_in
        onClicked: RouterConfiguration.router.push("/login")
    }
}
