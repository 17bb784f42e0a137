/*
 * Shows the RAID firmware text and the serial texts of drives 0 and 1 in a small window, or
 * answers command line switches on a console stream. Both ways ask the same queries object, which
 * is held by reference and must outlive the form. The answers are not stored: each click and each
 * /g asks again. kNoResult is the value by which a failed query is recognised, so it has to be
 * compared before a text is altered.
 */
#include "tools/raidinfo/RaidInfoForm.h"

#include <algorithm>
#include <cctype>

namespace qmv::raidinfo {

namespace {

using platform::Rect;

constexpr int kClientWidth = 402;
constexpr int kClientHeight = 260;
constexpr const char kDesignCaption[] = "Show JMicron RAID Firmware";
constexpr const char kFontName[] = "MS Sans Serif";
constexpr const char kFirstPrompt[] = "Please click \"Get Information\"";
constexpr const char kNoFirmware[] = "Can't get RAID firmware!!!";
constexpr const char kNoDrive[] = "No Drive";

constexpr Rect kStatus{8, 16, 385, 57};
constexpr Rect kLabel1{32, 96, 90, 26};
constexpr Rect kLabel2{32, 136, 90, 26};
constexpr Rect kDrive0{136, 96, 250, 26};
constexpr Rect kDrive1{136, 136, 250, 26};
constexpr Rect kButton{112, 192, 177, 41};
constexpr int kStatusPoints = 24;
constexpr int kTextPoints = 16;

platform::Font designFont(int points, bool bold) {
    platform::Font f;
    f.name = kFontName;
    f.size = points;
    f.bold = bold;
    return f;
}

// Removes spaces only, not tabs or line ends. After the early return there is at least one other
// character, so the second search must succeed: "  ab " gives first 2, last 3 and a length of 2.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lowerCase(std::string text) {
    // tolower is defined only for unsigned char values and EOF, and a plain char may be negative,
    // so the lambda takes an unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The font is copied, given a colour and set again, which keeps the label's size and weight. The
// colour is set in both cases, so a good result after a failed one turns the label from red back
// to blue.
void showResult(platform::Label& label, const std::string& text, const std::string& failure) {
    platform::Font f = label.font();
    const bool ok = text != kNoResult;
    f.color = ok ? platform::colors::Blue : platform::colors::Red;
    label.setFont(f);
    label.setCaption(ok ? text : failure);
}

}  // namespace

TForm1::TForm1(platform::Component* owner, RaidInfoQueries& queries)
    : Form(owner, "Form1", "TForm1"), queries_(queries) {
    borderStyle = platform::BorderStyle::Single;
    position = platform::FormPosition::ScreenCenter;
    setFont(designFont(8, false));
    // This caption stands until FormCreate replaces it with kCaption.
    setCaption(kDesignCaption);
    setClientSize(kClientWidth, kClientHeight);

    auto label = [this](const char* name, Rect bounds, int points, bool bold, const char* text) {
        auto& l = make<platform::Label>(name);
        l.setParent(this);
        // With autoSize off the label keeps its design bounds whatever caption it is given later,
        // and the centred status text has a fixed width to be centred in.
        l.autoSize = false;
        l.setBounds(bounds);
        l.setFont(designFont(points, bold));
        l.setCaption(text);
        return &l;
    };
    Status_lbl = label("Status_lbl", kStatus, kStatusPoints, false, kFirstPrompt);
    Status_lbl->alignment = platform::Alignment::Center;
    Label1 = label("Label1", kLabel1, kTextPoints, true, "Drive 0:");
    Label2 = label("Label2", kLabel2, kTextPoints, true, "Drive 1:");
    Drive0Ser_lbl = label("Drive0Ser_lbl", kDrive0, kTextPoints, true, "");
    Drive1Ser_lbl = label("Drive1Ser_lbl", kDrive1, kTextPoints, true, "");

    Get_cmd = &make<platform::Button>("Get_cmd");
    Get_cmd->setParent(this);
    Get_cmd->setBounds(kButton);
    Get_cmd->setFont(designFont(kTextPoints, false));
    Get_cmd->setCaption("Get Information");
    Get_cmd->onClick = [this](platform::Control&) { Get_cmdClick(); };
}

// Returns true when there were parameters and a standard output to answer on, even if none of them
// was a known switch. Without a standard output the parameters are passed over and the result is
// false.
bool TForm1::FormCreate(const std::vector<std::string>& parameters, bool hasStandardOutput,
                        std::ostream& console) {
    setCaption(kCaption);
    if (!hasStandardOutput) return false;
    for (const std::string& parameter : parameters) {
        const std::string p = lowerCase(parameter);
        if (p == "/g") {
            const std::string firmware = queries_.GetFirmwareText(0);
            // The failure text gets its line break here, while firmware text is written just as
            // the query returned it.
            console << (firmware != kNoResult ? firmware : std::string(kNoFirmware) + "\n");
        } else if (p == "/?" || p == "/h" || p == "?") {
            console << kCaption << "\n\n"
                    << "RaidInfo [/g] [/?] [/help]"
                    << "\n\n"
                    << "\n[/g]          Get RAID firmware version\n"
                    << "\n[/?][help]    Help\n";
        }
    }
    console.flush();
    return !parameters.empty();
}

void TForm1::Get_cmdClick() {
    // The three answers are fetched before the first label changes, so an exception from a query
    // would leave the earlier display whole.
    const std::string firmware = queries_.GetFirmwareText(0);
    const std::string serial0 = queries_.GetDriveSerialText(0);
    const std::string serial1 = queries_.GetDriveSerialText(1);
    showResult(*Status_lbl, firmware, kNoFirmware);
    // kNoResult is passed on untrimmed, so that showResult still recognises it.
    showResult(*Drive0Ser_lbl, serial0 == kNoResult ? serial0 : trimmed(serial0), kNoDrive);
    showResult(*Drive1Ser_lbl, serial1 == kNoResult ? serial1 : trimmed(serial1), kNoDrive);
}

}  // namespace qmv::raidinfo
