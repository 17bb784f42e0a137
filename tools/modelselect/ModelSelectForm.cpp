/*
 * Builds a fixed-size window with a combo box and one button, fills the box with the names found
 * in the model folder and installs the matching file on a click. FormCreate has to run before the
 * click, because it sets the two folder strings from which Next_cmdClick builds its paths.
 * closing_ links the click to the close query, and installed_ keeps the outcome for the caller to
 * read once the window has ended.
 */
#include "tools/modelselect/ModelSelectForm.h"

#include <cstring>

#include "platform/system/SiteSettings.h"
#include "platform/ui/Backend.h"
#include "tools/modelselect/ModelFiles.h"

namespace qmv::modelselect {

namespace {

using platform::Rect;

constexpr int kClientWidth = 396;
constexpr int kClientHeight = 177;
constexpr const char kFontName[] = "MS Sans Serif";
constexpr int kFontPoints = 8;
constexpr int kTitlePoints = 13;

constexpr Rect kTitle{24, 24, 345, 22};
constexpr Rect kCombo{24, 72, 345, 21};
constexpr Rect kNext{146, 120, 105, 33};

platform::Font designFont(int points) {
    platform::Font f;
    f.name = kFontName;
    f.size = points;
    return f;
}

// Base folders come with their trailing separator from the installer; one
// typed by hand without it still names the folder, not a prefix of a name.
std::string withTrailingSeparator(std::string folder) {
    // An empty folder stays empty, so the model folder becomes the relative "Model/"; a single '/'
    // would turn it into a path from the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

TForm1::TForm1(platform::Component* owner, platform::Application& app)
    : Form(owner, "Form1", "TForm1"), app_(app) {
    borderStyle = platform::BorderStyle::Single;
    borderIcons = platform::BorderIcons{false, false, false};
    position = platform::FormPosition::ScreenCenter;
    setFont(designFont(kFontPoints));
    setCaption(kCaption);
    setClientSize(kClientWidth, kClientHeight);

    Title_lbl = &make<platform::Label>("Title_lbl");
    Title_lbl->setParent(this);
    Title_lbl->setBounds(kTitle);
    Title_lbl->setFont(designFont(kTitlePoints));
    Title_lbl->setCaption("Select your system model:");

    Model_cmb = &make<platform::ComboBox>("Model_cmb");
    Model_cmb->setParent(this);
    Model_cmb->setBounds(kCombo);
    Model_cmb->setFont(designFont(kFontPoints));

    Next_cmd = &make<platform::Button>("Next_cmd");
    Next_cmd->setParent(this);
    Next_cmd->setBounds(kNext);
    Next_cmd->setFont(designFont(kFontPoints));
    Next_cmd->setCaption("&Next");
    Next_cmd->onClick = [this](platform::Control&) { Next_cmdClick(); };

    // The window has no border icons: only Next ends it.
    onCloseQuery = [this](platform::Form&, bool& canClose) { canClose = closing_; };
    onShow = [this](platform::Form&) { FormShow(); };
}

void TForm1::FormCreate(const std::vector<std::string>& parameters) {
    baseFolder_ = withTrailingSeparator(parameters.empty() ? std::string() : parameters.front());
    modelFolder_ = baseFolder_ + kModelFolderName;
    // The callback lets the application handle its messages while the folder is being read. The
    // names are sorted only after the last one is found, so the box is filled in a separate loop.
    const auto models = ListModelFiles(modelFolder_, [this] { app_.processMessages(); });
    for (const std::string& model : models) {
        Model_cmb->addItem(model);
        report("Model: " + model);
    }
    if (!models.empty()) Model_cmb->setItemIndex(0);
}

void TForm1::FormShow() {
    // Come up above the installer's window.
    bringToFront();
}

void TForm1::Next_cmdClick() {
    // The package's program folder takes its defaults from the site folder in /etc.
    const std::filesystem::path target =
        platform::defaultSettingsFile(baseFolder_, kSettingsFileName);
    // A text that matches no listed file gives modelFolder_ + kFallbackModel, so the source
    // reported here can differ from the name in the box.
    const std::filesystem::path source = modelSource(modelFolder_, Model_cmb->text());
    report("Chosen: " + source.string());
    const int error = installSettingsFile(source, target);
    installed_ = error == 0;
    if (installed_) {
        report("Installed: " + target.string());
    } else {
        app_.messageBox("Could not install " + source.string() + " as " + target.string() + ": " +
                            std::strerror(error),
                        app_.title, platform::mb::Ok | platform::mb::IconError);
    }
    // Must be set before close(), because onCloseQuery refuses to close while it is false. It is
    // set after a failed installation too, so the window ends either way and only installed()
    // tells the two apart.
    closing_ = true;
    close();
}

void TForm1::report(const std::string& line) {
    if (app_.backend() != nullptr) app_.backend()->statusLine(line);
}

}  // namespace qmv::modelselect
