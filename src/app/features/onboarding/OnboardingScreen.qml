import QtQuick
import QtQuick.Controls
import Wimsy

// The introduction a first-time user sees before the sign-in choice: three pages to swipe or drag
// (or turn with Next and the arrow keys), then on to signing in. Finishing or skipping is
// remembered, so it shows only once.
//
// From the keyboard: Return, Enter and Space press Next (Get started on the last page), Right and
// Left turn the pages (the other way round in a right-to-left language), Escape skips, and Tab
// reaches the buttons.
Page {
    id: screen

    readonly property OnboardingViewmodel viewModel: OnboardingViewmodel {}
    readonly property var texts: AppLocalizations.of(screen)

    function pressPrimary() {
        if (viewModel.onLastPage)
            viewModel.finishTutorial()
        else
            viewModel.nextPage()
    }

    // Tab goes round the buttons the bar shows. Left to the default chain, the first Tab would
    // stop on the pager's current page, which has nothing to press.
    function moveFocus(forward) {
        const buttons = [skipButton, nextButton, getStartedButton].filter(button => button.visible)
        const at = buttons.findIndex(button => button.activeFocus)
        const next = at === -1 ? (forward ? 0 : buttons.length - 1)
                               : (at + (forward ? 1 : buttons.length - 1)) % buttons.length
        buttons[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    // A button that a page turn hides keeps the keyboard otherwise, and Space would press it
    // unseen: the keyboard moves to the button that took its place.
    function keepFocusOnAShownButton() {
        const focused = [skipButton, nextButton, getStartedButton].find(button => button.activeFocus)
        if (focused && !focused.visible)
            (viewModel.onLastPage ? getStartedButton : nextButton).forceActiveFocus(Qt.TabFocusReason)
    }

    focus: true
    background: Rectangle { color: Style.tealDark }

    Keys.onPressed: event => {
        const forward = screen.LayoutMirroring.enabled ? Qt.Key_Left : Qt.Key_Right
        const back = screen.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            // A button reached with Tab acts as itself; Space it handles on its own.
            if (skipButton.activeFocus)
                screen.viewModel.finishTutorial()
            else
                screen.pressPrimary()
            break
        case Qt.Key_Space:
            screen.pressPrimary()
            break
        case forward:
            screen.viewModel.nextPage()
            break
        case back:
            screen.viewModel.previousPage()
            break
        case Qt.Key_Escape:
            screen.viewModel.finishTutorial()
            break
        case Qt.Key_Tab:
            screen.moveFocus(true)
            break
        case Qt.Key_Backtab:
            screen.moveFocus(false)
            break
        default:
            event.accepted = false
            return
        }
        event.accepted = true
    }

    SwipeView {
        id: pager
        objectName: "onboardingPager"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: bottomBar.top
        focusPolicy: Qt.NoFocus
        currentIndex: screen.viewModel.currentPage
        onCurrentIndexChanged: screen.viewModel.currentPage = currentIndex

        OnboardingPage {
            objectName: "onboardingPage0"
            picture: "assets/images/onboarding1.svg"
            title: screen.texts.onboarding_welcome_title_wimsy_lite
            text: screen.texts.onboarding_welcome_subtitle_wimsy_lite
            textOnOneLine: true
        }

        OnboardingPage {
            objectName: "onboardingPage1"
            picture: "assets/images/onboarding2.svg"
            title: screen.texts.onboarding_how_it_works_title_wimsy_lite
            text: screen.texts.onboarding_how_it_works_subtitle_wimsy_lite
            titleFitsTwoLines: true
        }

        OnboardingPage {
            id: benefitsPage
            objectName: "onboardingPage2"
            picture: "assets/images/onboarding3.svg"
            title: screen.texts.onboarding_benefits_title_wimsy_lite

            // Two columns that meet in the middle: texts then icons on the one side, icons then
            // texts on the other.
            Row {
                id: benefits
                readonly property real columnWidth: Math.min(340, (benefitsPage.width - 2 * Style.spacingHuge - spacing) / 2)
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Style.spacingLarge

                Column {
                    width: benefits.columnWidth
                    spacing: Style.spacingMedium
                    OnboardingBenefit {
                        width: parent.width
                        textFirst: true
                        asset: "assets/images/ic_benefit_watch.svg"
                        text: screen.texts.onboarding_benefits_watch_wimsy_lite
                    }
                    OnboardingBenefit {
                        width: parent.width
                        textFirst: true
                        asset: "assets/images/ic_benefit_lullabies.svg"
                        text: screen.texts.onboarding_benefits_lullabies_wimsy_lite
                    }
                    OnboardingBenefit {
                        width: parent.width
                        textFirst: true
                        asset: "assets/images/ic_benefit_hear_soothe.svg"
                        text: screen.texts.onboarding_benefits_hear_wimsy_lite
                    }
                }

                Column {
                    width: benefits.columnWidth
                    spacing: Style.spacingMedium
                    OnboardingBenefit {
                        width: parent.width
                        asset: "assets/images/ic_benefit_move.svg"
                        text: screen.texts.onboarding_benefits_know_every_move_wimsy_lite
                    }
                    OnboardingBenefit {
                        width: parent.width
                        asset: "assets/images/ic_benefit_keep_track.svg"
                        text: screen.texts.onboarding_benefits_keep_track_wimsy_lite
                    }
                    OnboardingBenefit {
                        width: parent.width
                        asset: "assets/images/ic_benefit_monitor.svg"
                        text: screen.texts.onboarding_benefits_monitor_wimsy_lite
                    }
                }
            }
        }
    }

    // Skip, the position dots and Next; on the last page only Get started.
    Item {
        id: bottomBar
        objectName: "onboardingBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Style.scaled(48)
        anchors.rightMargin: Style.scaled(48)
        anchors.bottomMargin: Style.scaled(40)
        height: Style.controlHeight

        LinkButton {
            id: skipButton
            objectName: "onboardingSkip"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: !screen.viewModel.onLastPage
            onColour: true
            focusPolicy: Qt.TabFocus
            text: screen.texts.skip_tutorial
            onClicked: screen.viewModel.finishTutorial()
        }

        Row {
            objectName: "onboardingDots"
            anchors.centerIn: parent
            visible: !screen.viewModel.onLastPage
            spacing: Style.spacingSmall

            Repeater {
                model: screen.viewModel.pageCount
                delegate: Rectangle {
                    required property int index
                    readonly property bool current: index === screen.viewModel.currentPage
                    objectName: "onboardingDot" + index
                    width: current ? 24 : 10
                    height: 10
                    radius: height / 2
                    color: Style.white
                    opacity: current ? 1 : 0.45
                    Behavior on width {
                        NumberAnimation { duration: Style.shortAnimation }
                    }
                }
            }
        }

        OnboardingButton {
            id: nextButton
            objectName: "onboardingNext"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: !screen.viewModel.onLastPage
            text: screen.texts.general_button_next
            onClicked: screen.viewModel.nextPage()
        }

        OnboardingButton {
            id: getStartedButton
            objectName: "onboardingGetStarted"
            anchors.centerIn: parent
            visible: screen.viewModel.onLastPage
            text: screen.texts.onboarding_get_started
            onClicked: screen.viewModel.finishTutorial()
        }
    }

    Connections {
        target: screen.viewModel
        function onNavigateEvent(path) {
            RouterConfiguration.router.go(path)
        }
        function onCurrentPageChanged() {
            Qt.callLater(screen.keepFocusOnAShownButton)
        }
    }

    StackView.onActivated: forceActiveFocus()
    Component.onCompleted: forceActiveFocus()
    Component.onDestruction: viewModel.dispose()
}
