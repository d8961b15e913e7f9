pragma Singleton
import QtQuick

// The station's look in one place: palette, type, spacing, corner radii and sizes, and how far the
// window is from the 1024 x 750 size the screens were laid out for. The root window binds
// `windowWidth` and `windowHeight` to its own size; screens then use `scaled()` (or
// `centreScaled()` for the centre of the monitoring view, laid out for 600 x 800).
QtObject {
    id: style

    // --- Palette -------------------------------------------------------------------------------
    // The named colours of the product.
    readonly property color turquoise: "#21D5C7"     // product colour; a calm (asleep) subject
    readonly property color pinkRed: "#FE4D5F"       // an awake subject, stop actions, errors
    readonly property color tealDark: "#28837C"      // grid background and its app bar
    readonly property color teal: "#18998F"          // settings rows (at 40 %), subject rows
    readonly property color tealLight: "#1FC9BB"     // highlighted settings rows
    readonly property color ink: "#424450"           // body text; talk-back box
    readonly property color videoBackground: "#303030"
    readonly property color chartDotLoud: "#E0555A"  // noise chart dots above the threshold
    readonly property color chartDotQuiet: "#5F5D70" // noise chart dots below it
    readonly property color levelLow: "#02BA91"      // noise sensitivity badge: low
    readonly property color levelMedium: "#EFCB85"   //                         medium
    readonly property color levelHigh: "#FF354A"     //                         high
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"

    // Supporting shades, kept few and derived from the ones above.
    readonly property color inkSecondary: "#6E7080"  // subtitles and hints on white
    readonly property color mist: "#E3F8F6"          // pale turquoise: field fill, segmented track
    readonly property color divider: "#DCE3E2"
    readonly property color silver: "#A9ACB6"        // switch track when off, inactive marks
    readonly property color scrim: "#99000000"       // behind modal dialogs
    readonly property color loadingVeil: "#80FFFFFF" // over content while it loads

    // Roles: what screens should reach for first.
    readonly property color primary: turquoise
    readonly property color primaryText: tealDark       // highlighted text that stays readable on white
    readonly property color buttonFill: tealDark        // white bold text on it passes 4.5:1
    readonly property color surface: white
    readonly property color textOnSurface: ink
    readonly property color textOnColour: white
    readonly property color error: pinkRed
    readonly property color errorText: "#C62B3C"        // pink-red darkened for small text on white
    readonly property color awake: pinkRed
    readonly property color asleep: turquoise

    // --- Typography ----------------------------------------------------------------------------
    readonly property string fontFamily: "Noto Sans"
    readonly property int fontHeadline: 24    // dialog titles, status text of one subject
    readonly property int fontCode: 22        // pairing code digits
    readonly property int fontTitle: 20       // subject name in a grid cell
    readonly property int fontSubtitle: 18    // status text in a grid cell
    readonly property int fontBody: 16        // texts, fields and buttons
    readonly property int fontLabel: 14       // rows, captions of tiles
    readonly property int fontCaption: 12     // badges, hints under fields

    readonly property font headline: Qt.font({ family: fontFamily, pixelSize: fontHeadline, weight: Font.Bold })
    readonly property font title: Qt.font({ family: fontFamily, pixelSize: fontTitle, weight: Font.Bold })
    readonly property font subtitle: Qt.font({ family: fontFamily, pixelSize: fontSubtitle, weight: Font.Bold })
    readonly property font status: Qt.font({ family: fontFamily, pixelSize: fontHeadline, weight: Font.Medium })
    readonly property font body: Qt.font({ family: fontFamily, pixelSize: fontBody })
    readonly property font bodyBold: Qt.font({ family: fontFamily, pixelSize: fontBody, weight: Font.Bold })
    readonly property font label: Qt.font({ family: fontFamily, pixelSize: fontLabel })
    readonly property font labelBold: Qt.font({ family: fontFamily, pixelSize: fontLabel, weight: Font.Bold })
    readonly property font caption: Qt.font({ family: fontFamily, pixelSize: fontCaption })

    // --- Spacing, radii and sizes --------------------------------------------------------------
    readonly property int spacingTiny: 4
    readonly property int spacingSmall: 8
    readonly property int spacingMedium: 16
    readonly property int spacingLarge: 24
    readonly property int spacingHuge: 32

    readonly property int radiusSmall: 8      // tiles of clips, code boxes
    readonly property int radiusMedium: 12    // dialogs, cards
    readonly property int radiusLarge: 16     // chat bubbles

    readonly property int iconSize: 24
    readonly property int menuIconSize: 30
    readonly property int roundButtonSize: 48
    readonly property int controlHeight: 50   // buttons, fields, settings tiles
    readonly property int cardHeight: 69      // device and subject cards
    readonly property int contentMaxWidth: 456
    readonly property int dialogMaxWidth: 664
    readonly property int narrowWidth: 600    // below: one column of tiles
    readonly property int compactWidth: 680   // below: monitoring side groups move up

    readonly property int shortAnimation: 150

    // --- Scale against the reference window ----------------------------------------------------
    property real windowWidth: 1024
    property real windowHeight: 750
    readonly property real windowScale: Math.min(windowWidth / 1024, windowHeight / 750)
    readonly property real centreScale: Math.min(windowWidth / 600, windowHeight / 800)

    function scaled(value) {
        return value * windowScale
    }

    function centreScaled(value) {
        return value * centreScale
    }

    // The URL of one of our pictures or animations, given as "assets/images/..." or "assets/anim/...".
    function asset(path) {
        return "qrc:/qt/qml/Wimsy/" + path
    }
}
