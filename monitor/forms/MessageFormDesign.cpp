/*
 * Builds the borderless alarm popup from two filled shapes, a sign, a heading, a text line and a
 * close button, and creates its refresh timer. The constructor works from back to front: the red
 * shape, the smaller yellow one, then the controls that lie on them. The text label starts without
 * a caption and is filled through its member pointer.
 */
#include "monitor/forms/MessageFormDesign.h"

#include <string>

#include "monitor/forms/Pictures.h"

namespace qmv::monitor {

namespace {

using platform::Color;
using platform::Rect;

constexpr int kClientWidth = 293;
constexpr int kClientHeight = 81;

// The frame is four pixels wider than the window; the window clips it.
constexpr Rect kFrame{0, 0, 297, 81};
// Covers 4 to 290 across and 5 to 77 down. In a window of 293 by 81 this leaves a red edge of 4
// left, 3 right, 5 above and 4 below.
constexpr Rect kInnerArea{4, 5, 286, 72};
constexpr Rect kAlarmSign{8, 8, kAlarmPictureSize.width, kAlarmPictureSize.height};
constexpr Rect kHeading{120, 24, 80, 23};
// Ends at 56 + 19 = 75, just inside the yellow area's lower edge at 77.
constexpr Rect kAlarmText{8, 56, 280, 19};
constexpr Rect kCloseButton{264, 8, 25, 25};

constexpr int kHeadingFontPixels = 19;
// The cycle sets the text's size per message; this is the size before any.
constexpr int kAlarmTextPoints = 12;
constexpr uint32_t kRefreshInterval = 700;

// Pen and brush get the same colour, so no outline of another colour shows around the shape.
platform::Shape& filledShape(platform::Form& form, const std::string& name, Rect bounds,
                             Color color) {
    auto& shape = form.make<platform::Shape>(name);
    shape.setParent(&form);
    shape.setBounds(bounds);
    shape.brushColor = color;
    shape.penColor = color;
    return shape;
}

// Works on a copy of the font, so a label changes only when the result is passed to its setFont.
platform::Font redBold(platform::Font font, int points) {
    font.size = points;
    font.color = platform::colors::Red;
    font.bold = true;
    return font;
}

}  // namespace

TMessageFormDesign::TMessageFormDesign(platform::Component* owner)
    : Form(owner, "MessageForm", "TMessageForm") {
    borderStyle = platform::BorderStyle::None;
    setColor(platform::colors::Yellow);
    setClientSize(kClientWidth, kClientHeight);

    // Keep this order: the red shape covers the whole window, and the yellow one has to lie over
    // it.
    Shape1 = &filledShape(*this, "Shape1", kFrame, platform::colors::Red);
    Shape2 = &filledShape(*this, "Shape2", kInnerArea, platform::colors::Yellow);

    Image1 = &make<platform::Image>("Image1");
    Image1->setParent(this);
    Image1->setBounds(kAlarmSign);
    Image1->center = true;
    Image1->transparent = true;
    Image1->setPicture(alarmPicture());

    // The heading sits on the yellow area and takes its colour.
    Label1 = &make<platform::Label>("Label1");
    Label1->setParent(this);
    Label1->setBounds(kHeading);
    Label1->setCaption("ALARM:");
    Label1->setColor(platform::colors::Yellow);
    Label1->setFont(redBold(Label1->font(), platform::Font::pointsFromPixels(kHeadingFontPixels)));

    ShowMessage_lbl = &make<platform::Label>("ShowMessage_lbl");
    ShowMessage_lbl->setParent(this);
    ShowMessage_lbl->setBounds(kAlarmText);
    ShowMessage_lbl->transparent = true;
    ShowMessage_lbl->setFont(redBold(ShowMessage_lbl->font(), kAlarmTextPoints));

    ExitButton = &make<platform::Button>("ExitButton");
    ExitButton->setParent(this);
    ExitButton->setBounds(kCloseButton);
    ExitButton->setCaption("X");

    MessageTimer = &make<platform::Timer>("MessageTimer", kRefreshInterval, true);
}

}  // namespace qmv::monitor
