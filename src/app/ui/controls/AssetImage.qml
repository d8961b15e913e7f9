import QtQuick
import Wimsy

// One of our pictures ("assets/images/....svg"), drawn sharp at the size it is shown.
Image {
    id: image

    property string asset
    property real size: Style.iconSize
    // Arrows and other pictures with a direction turn round when the layout reads right to left.
    property bool mirrorsInRightToLeft: false

    width: size
    height: size
    source: asset !== "" ? Style.asset(asset) : ""
    sourceSize.width: width
    sourceSize.height: height
    fillMode: Image.PreserveAspectFit
    smooth: true
    mirror: mirrorsInRightToLeft && LayoutMirroring.enabled
}
