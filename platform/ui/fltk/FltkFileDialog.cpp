// File dialogs: FLTK's file chooser. Its wait runs the application's loop,
// as the message boxes do, so timers keep ticking while it is open.
#include <string>

#include "platform/ui/fltk/FltkInternal.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
#include <FL/Fl_File_Chooser.H>
#pragma GCC diagnostic pop

namespace qmv::platform {

namespace {

// "Description|pattern|Description|pattern" as FLTK's chooser lists its
// filters: "Description (pattern)", separated by tabs.
std::string chooserFilter(const std::string& filter) {
    std::string result;
    std::size_t at = 0;
    while (at < filter.size()) {
        const auto bar = filter.find('|', at);
        if (bar == std::string::npos) break;
        const auto end = filter.find('|', bar + 1);
        const std::string description = filter.substr(at, bar - at);
        const std::string pattern =
            filter.substr(bar + 1, end == std::string::npos ? std::string::npos : end - bar - 1);
        if (!result.empty()) result += '\t';
        result += description + " (" + pattern + ")";
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return result.empty() ? std::string("*") : result;
}

}  // namespace

std::optional<std::string> FltkBackend::fileDialog(const FileDialogRequest& request) {
    std::string start = request.initialDir;
    if (!start.empty() && start.back() != '/') start += '/';
    start += request.fileName;
    if (start.empty()) start = ".";
    const int type =
        request.kind == FileDialogKind::Save ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE;
    const std::string title = !request.title.empty()
                                  ? request.title
                                  : (request.kind == FileDialogKind::Save ? "Save As" : "Open");
    Fl_Group::current(nullptr);
    Fl_File_Chooser chooser(start.c_str(), chooserFilter(request.filter).c_str(), type,
                            title.c_str());
    chooser.show();
    while (chooser.shown() && modalStep()) {
    }
    // The session's end (a signal, the X server gone) closes it unanswered.
    if (chooser.shown()) {
        chooser.hide();
        return std::nullopt;
    }
    if (chooser.count() < 1 || chooser.value() == nullptr) return std::nullopt;
    return std::string(chooser.value());
}

}  // namespace qmv::platform
