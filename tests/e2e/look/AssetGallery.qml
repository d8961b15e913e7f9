import QtQuick
import QtQuick.Controls
import Wimsy

// Every picture and animation of the station with its name, and each shared control in its
// states, on one page: the look test loads it, checks that nothing is broken and saves a
// screenshot to look at. Pictures are shown on a light and on a dark tile, since some are made
// for white cards and others for the coloured monitoring areas.
Rectangle {
    id: gallery

    // File names under assets/images and assets/anim, given by the test from the resources.
    property var icons: []
    property var animations: []
    readonly property var t: AppLocalizations.of(gallery)

    width: 1440
    height: page.height + 2 * Style.spacingLarge
    color: "#F4F6F6"

    LayoutMirroring.enabled: AppLocalizations.rightToLeft
    LayoutMirroring.childrenInherit: true

    component GroupHeading: Text {
        width: page.width
        font: Style.headline
        color: Style.ink
        topPadding: Style.spacingLarge
    }

    component Caption: Text {
        font: Style.caption
        color: Style.inkSecondary
    }

    component Sample: Column {
        property string caption
        default property alias content: holder.data
        spacing: Style.spacingTiny
        Caption {
            text: parent.caption
        }
        Item {
            id: holder
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Column {
        id: page
        x: Style.spacingLarge
        y: Style.spacingLarge
        width: gallery.width - 2 * Style.spacingLarge
        spacing: Style.spacingMedium

        AssetImage {
            asset: "assets/images/logo.svg"
            width: 224
            height: 56
        }

        // --- Palette and type ---------------------------------------------------------------
        GroupHeading {
            text: "Palette"
        }
        Flow {
            width: page.width
            spacing: Style.spacingSmall
            Repeater {
                model: [
                    ["turquoise", Style.turquoise], ["pinkRed", Style.pinkRed], ["tealDark", Style.tealDark],
                    ["teal", Style.teal], ["tealLight", Style.tealLight], ["ink", Style.ink],
                    ["videoBackground", Style.videoBackground], ["chartDotLoud", Style.chartDotLoud],
                    ["chartDotQuiet", Style.chartDotQuiet], ["levelLow", Style.levelLow],
                    ["levelMedium", Style.levelMedium], ["levelHigh", Style.levelHigh],
                    ["inkSecondary", Style.inkSecondary], ["mist", Style.mist], ["divider", Style.divider],
                    ["silver", Style.silver], ["errorText", Style.errorText]
                ]
                Column {
                    required property var modelData
                    spacing: 2
                    Rectangle {
                        width: 120
                        height: 44
                        radius: Style.radiusSmall
                        color: modelData[1]
                        border.color: Style.divider
                    }
                    Caption {
                        text: modelData[0] + "  " + String(modelData[1]).toUpperCase()
                    }
                }
            }
        }
        Row {
            spacing: Style.spacingLarge
            Text { text: "Headline 24"; font: Style.headline; color: Style.ink }
            Text { text: "Title 20"; font: Style.title; color: Style.ink }
            Text { text: "Status 24"; font: Style.status; color: Style.ink }
            Text { text: "Body 16"; font: Style.body; color: Style.ink }
            Text { text: "Body bold 16"; font: Style.bodyBold; color: Style.ink }
            Text { text: "Label 14"; font: Style.label; color: Style.ink }
            Text { text: "Caption 12"; font: Style.caption; color: Style.inkSecondary }
        }

        // --- Pictures -----------------------------------------------------------------------
        GroupHeading {
            text: "Pictures (" + gallery.icons.length + ")"
        }
        Flow {
            width: page.width
            spacing: Style.spacingSmall
            Repeater {
                model: gallery.icons
                Column {
                    id: cell
                    required property string modelData
                    // The noise chart's timeline is stretched across the chart: show it that wide.
                    readonly property bool wide: modelData === "noise_timeline.svg"
                    spacing: 2
                    width: wide ? 2 * 300 : 152
                    Row {
                        Repeater {
                            model: [Style.white, Style.tealDark]
                            Rectangle {
                                required property color modelData
                                width: cell.width / 2
                                height: 76
                                color: modelData
                                border.color: Style.divider
                                AssetImage {
                                    objectName: "galleryIcon"
                                    property string assetName: cell.modelData
                                    property color tileColor: parent.color
                                    anchors.centerIn: parent
                                    asset: "assets/images/" + cell.modelData
                                    width: parent.width - 20
                                    height: 56
                                }
                            }
                        }
                    }
                    Caption {
                        width: parent.width
                        text: cell.modelData.replace(".svg", "")
                        color: Style.ink
                        elide: Text.ElideMiddle
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }

        // --- Animations ---------------------------------------------------------------------
        GroupHeading {
            text: "Animations (" + gallery.animations.length + ")"
        }
        Flow {
            width: page.width
            spacing: Style.spacingMedium
            Repeater {
                model: gallery.animations
                Column {
                    id: animationCell
                    required property string modelData
                    readonly property bool overSubject: modelData === "anim_asleep.json" || modelData === "anim_noisy.json"
                    spacing: 2
                    Rectangle {
                        width: 180
                        height: 180
                        radius: Style.radiusMedium
                        color: animationCell.overSubject ? (animationCell.modelData === "anim_noisy.json" ? Style.awake : Style.asleep)
                                                         : Style.white
                        LottieView {
                            objectName: "galleryAnimation"
                            property string assetName: animationCell.modelData
                            property color tileColor: parent.color
                            anchors.fill: parent
                            anchors.margins: 10
                            asset: "assets/anim/" + animationCell.modelData
                        }
                    }
                    Caption {
                        width: 180
                        text: animationCell.modelData.replace(".json", "")
                        color: Style.ink
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }
        Row {
            spacing: Style.spacingMedium
            Sample {
                caption: "awake subject, disconnected"
                Rectangle {
                    width: 240
                    height: 240
                    color: Style.awake
                    AssetImage {
                        anchors.centerIn: parent
                        asset: "assets/images/avatar1.svg"
                        size: 200
                    }
                    LottieView {
                        anchors.centerIn: parent
                        width: 200
                        height: 200
                        asset: "assets/anim/anim_noisy.json"
                    }
                }
            }
            Sample {
                caption: "asleep subject, disconnected"
                Rectangle {
                    width: 240
                    height: 240
                    color: Style.asleep
                    AssetImage {
                        anchors.centerIn: parent
                        asset: "assets/images/avatar2.svg"
                        size: 200
                    }
                    LottieView {
                        anchors.centerIn: parent
                        width: 200
                        height: 200
                        asset: "assets/anim/anim_asleep.json"
                    }
                }
            }
            Sample {
                caption: "connecting"
                Rectangle {
                    width: 240
                    height: 240
                    color: Style.asleep
                    Rectangle {
                        anchors.centerIn: parent
                        width: 180
                        height: 180
                        radius: 90
                        color: Style.white
                        border.width: 8
                        border.color: Style.turquoise
                        LoadingIndicator {
                            anchors.centerIn: parent
                            width: 120
                            height: 120
                        }
                    }
                }
            }
            Sample {
                caption: "monitoring buttons, connected and not"
                Column {
                    spacing: Style.spacingSmall
                    Repeater {
                        model: [false, true]
                        Rectangle {
                            required property bool modelData
                            width: 320
                            height: 80
                            radius: Style.radiusMedium
                            color: Style.asleep
                            Row {
                                anchors.centerIn: parent
                                spacing: Style.spacingMedium
                                IconButton { asset: "assets/images/ic_switch_camera_on.svg"; enabled: !parent.parent.modelData }
                                IconButton { asset: "assets/images/ic_switch_sound_off.svg"; enabled: !parent.parent.modelData }
                                IconButton { asset: "assets/images/ic_switch_microphone_on.svg"; enabled: !parent.parent.modelData }
                                IconButton { asset: "assets/images/ic_switch_camera_front.svg"; dimmed: true }
                                IconButton { asset: "assets/images/ic_stop_monitoring_red_on_white.svg" }
                            }
                        }
                    }
                }
            }
        }

        // --- Controls -----------------------------------------------------------------------
        GroupHeading {
            text: "Buttons"
        }
        Row {
            spacing: Style.spacingMedium
            Sample {
                caption: "primary"
                PrimaryButton { text: gallery.t.login_button_title }
            }
            Sample {
                caption: "primary, disabled"
                PrimaryButton { text: gallery.t.login_button_title; enabled: false }
            }
            Sample {
                caption: "secondary"
                SecondaryButton { text: gallery.t.register_title }
            }
            Sample {
                caption: "link"
                LinkButton { text: gallery.t.sign_in }
            }
            Sample {
                caption: "on the product colour"
                Rectangle {
                    width: 560
                    height: 74
                    radius: Style.radiusMedium
                    color: Style.turquoise
                    Row {
                        anchors.centerIn: parent
                        spacing: Style.spacingSmall
                        PrimaryButton { text: gallery.t.general_button_next; onColour: true }
                        SecondaryButton { text: gallery.t.register_title; onColour: true }
                        LinkButton { text: gallery.t.skip_tutorial; onColour: true }
                    }
                }
            }
        }

        GroupHeading {
            text: "Fields"
        }
        Row {
            spacing: Style.spacingMedium
            Sample {
                caption: "hint"
                RichTextField {
                    objectName: "sampleEmailField"
                    width: 320
                    iconAsset: "assets/images/ic_email.svg"
                    placeholderText: gallery.t.validating_view_email_placeholder
                }
            }
            Sample {
                caption: "error"
                RichTextField {
                    width: 320
                    iconAsset: "assets/images/ic_email.svg"
                    text: "parent@"
                    errorText: gallery.t.feedback_email_invalid
                }
            }
            Sample {
                caption: "password, hidden"
                RichTextField {
                    objectName: "samplePasswordField"
                    width: 320
                    iconAsset: "assets/images/ic_password.svg"
                    password: true
                    text: "sleepy-bear-42"
                    onObscuredToggled: value => obscured = value
                }
            }
            Sample {
                caption: "password, shown"
                RichTextField {
                    width: 320
                    iconAsset: "assets/images/ic_password.svg"
                    password: true
                    obscured: false
                    text: "sleepy-bear-42"
                    onObscuredToggled: value => obscured = value
                }
            }
        }

        GroupHeading {
            text: "Settings tiles, choices and switches"
        }
        Rectangle {
            width: page.width
            height: tiles.height + 2 * Style.spacingMedium
            radius: Style.radiusMedium
            color: Style.tealDark
            Flow {
                id: tiles
                x: Style.spacingMedium
                y: Style.spacingMedium
                width: parent.width - 2 * Style.spacingMedium
                spacing: Style.spacingMedium
                SettingsMenuTile {
                    objectName: "sampleTile"
                    width: 320
                    iconAsset: "assets/images/ic_account.svg"
                    title: gallery.t.settings_account
                }
                SettingsMenuTile {
                    width: 320
                    iconAsset: "assets/images/ic_motion_detection.svg"
                    title: gallery.t.motion_detection_title
                    subtitle: gallery.t.on
                }
                SettingsMenuTile {
                    width: 320
                    iconAsset: "assets/images/ic_app_version.svg"
                    title: gallery.t.app_version
                    value: "1.0.0 (1)"
                    showArrow: false
                }
                SettingsMenuTile {
                    width: 320
                    iconAsset: "assets/images/ic_delete_account.svg"
                    title: gallery.t.account_delete
                    enabled: false
                }
                Rectangle {
                    width: 320
                    height: 50
                    radius: height / 2
                    color: Style.tealLight
                    ToggleSwitch {
                        objectName: "sampleSwitch"
                        anchors.fill: parent
                        anchors.leftMargin: Style.spacingMedium
                        anchors.rightMargin: Style.spacingSmall
                        text: gallery.t.light_switch
                        checked: true
                    }
                }
                Rectangle {
                    width: 320
                    height: 50
                    radius: height / 2
                    color: Qt.rgba(Style.teal.r, Style.teal.g, Style.teal.b, 0.4)
                    ToggleSwitch {
                        anchors.fill: parent
                        anchors.leftMargin: Style.spacingMedium
                        anchors.rightMargin: Style.spacingSmall
                        text: gallery.t.show_preview
                        onColour: true
                    }
                }
                Rectangle {
                    width: 320
                    height: 50
                    radius: Style.radiusMedium
                    color: Style.white
                    ToggleSwitch {
                        anchors.fill: parent
                        anchors.leftMargin: Style.spacingMedium
                        anchors.rightMargin: Style.spacingSmall
                        text: gallery.t.on
                        checked: true
                    }
                }
                Rectangle {
                    width: 320
                    height: 50
                    radius: Style.radiusMedium
                    color: Style.white
                    ToggleSwitch {
                        anchors.fill: parent
                        anchors.leftMargin: Style.spacingMedium
                        anchors.rightMargin: Style.spacingSmall
                        text: gallery.t.off
                    }
                }
                SegmentedChoice {
                    objectName: "sampleChoice"
                    width: 320
                    options: [gallery.t.motion_intensity_low, gallery.t.motion_intensity_medium, gallery.t.motion_intensity_high]
                    currentIndex: 1
                    onSelected: index => currentIndex = index
                }
                SegmentedChoice {
                    width: 320
                    options: [gallery.t.video_quality_basic, gallery.t.video_quality_hd]
                    currentIndex: 0
                }
                Rectangle {
                    width: 120
                    height: 50
                    radius: Style.radiusMedium
                    color: Style.white
                    LoadingIndicator {
                        anchors.centerIn: parent
                        width: 72
                        height: 48
                    }
                }
            }
        }

        GroupHeading {
            text: "Dialogs"
        }
        Row {
            spacing: Style.spacingMedium
            Item {
                id: frameSlot
                width: 456
                height: 540
            }
            Item {
                id: generalSlot
                width: 420
                height: 540
            }
            Item {
                id: deleteSlot
                width: 420
                height: 540
            }
        }
    }

    // The dialogs stay open in their slots instead of covering the page.
    DialogFrame {
        objectName: "sampleFrame"
        parent: frameSlot
        anchors.centerIn: parent
        modal: false
        closePolicy: Popup.NoAutoClose
        visible: true
        title: gallery.t.noise_sensitivity_title
        Text {
            width: parent.width
            text: gallery.t.noise_sensitivity_wimsy_lite_description
            font: Style.body
            color: Style.ink
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Style.spacingSmall
            AssetImage { asset: "assets/images/ic_noise_low.svg"; size: 32 }
            Rectangle { width: 200; height: 6; radius: 3; color: Style.divider; anchors.verticalCenter: parent.verticalCenter }
            AssetImage { asset: "assets/images/ic_noise_high.svg"; size: 32 }
        }
        PrimaryButton {
            width: parent.width
            text: gallery.t.keyboard_toolbar_close
        }
    }

    GeneralDialog {
        parent: generalSlot
        anchors.centerIn: parent
        modal: false
        visible: true
        title: gallery.t.warning_title
        message: gallery.t.monitoring_end_prevent_message
        animation: "assets/anim/anim_stop_monitoring.json"
        buttons: [{ title: gallery.t.yes_button_title }, { title: gallery.t.no_button_title }]
    }

    DeleteDialog {
        parent: deleteSlot
        anchors.centerIn: parent
        modal: false
        closePolicy: Popup.NoAutoClose
        visible: true
        title: gallery.t.warning_title
        text: gallery.t.subject_delete_message
        yesText: gallery.t.yes_button_title
        noText: gallery.t.no_button_title
    }
}
