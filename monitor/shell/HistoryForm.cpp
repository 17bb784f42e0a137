/*
 * Drives the history window: open() gathers the logged rows and the running session's samples into
 * rows_, and rebuild() turns them into the chart model, the chart data, the range caption and the
 * pointer text. open(), showSpan() and sampleAdded() all go through rebuild(), so these parts
 * always come from the same rows and span. The bands are worked out from the live settings at each
 * rebuild, so a changed limit appears with the next one. FormHide() empties rows and model again,
 * and the next open() reads everything afresh.
 */
#include "monitor/shell/HistoryForm.h"

#include "monitor/engine/DataLogFolder.h"
#include "monitor/engine/VoltageLimit.h"
#include "monitor/history/HistorySource.h"
#include "monitor/history/NormalMessages.h"
#include "monitor/settings/Language.h"
#include "platform/ini/IniDocument.h"

namespace qmv::monitor {

namespace {

using history::Reading;

constexpr const char kHistorySection[] = "History Title";
constexpr const char kMonitorSection[] = "Monitor Title";
constexpr const char kSkippedKey[] = "Skipped";
constexpr const char kRangeDash[] = " \xE2\x80\x93 ";

// Where the chart titles and reading names come from in the language file,
// and what follows the title.
struct ChartTitleKey {
    const char* key;
    // Appended only to a title found in the language file; the built-in default titles are used as
    // they are.
    const char* unit;
};
// In chart order, because ApplyHistoryLanguage() indexes the table by chart number. The degree
// literal is split before the C because a hexadecimal escape takes every hex digit after it, so
// "\xB0C" would be read as one oversized escape.
constexpr ChartTitleKey kChartTitleKeys[history::kChartCount] = {
    {"TempGBox",
     " (\xC2\xB0"
     "C)"},
    {"FanGBox", ""},
    {"VoltageGBox", " (V)"},
};
// In reading order: entry r names the same reading as defaults.readings[r] and kReadingLabels[r].
constexpr const char* kReadingNameKeys[history::kReadingCount] = {
    "CPUTemp", "SYSTemp", "CPUFan", "SystemFan", "V3", "V5", "V12", "VCore",
};

// The main window's label of each reading, in reading order.
constexpr platform::Label* TMainFormDesign::*kReadingLabels[history::kReadingCount] = {
    &TMainFormDesign::CPUTemperture_Lbl,
    &TMainFormDesign::SYSTemperture_Lbl,
    &TMainFormDesign::FAN1RPM_Lbl,
    &TMainFormDesign::FAN2RPM_Lbl,
    &TMainFormDesign::V3_Lbl,
    &TMainFormDesign::V5_Lbl,
    &TMainFormDesign::V12_Lbl,
    &TMainFormDesign::VCore_Lbl,
};

// A local time that localSeconds() cannot convert becomes 0 instead of an error.
history::LocalSeconds nowOf(const platform::Clock& clock) {
    const platform::LocalTime t = clock.localTime();
    return history::localSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second).value_or(0);
}

}  // namespace

// The values are read back from the label captions, so the sample holds what the window displays
// at this moment, and labels have to be updated before the call.
history::LogRow sessionSample(const TMainFormDesign& form, const platform::Clock& clock) {
    history::LogRow sample;
    sample.time = nowOf(clock);
    for (std::size_t i = 0; i < history::kReadingCount; ++i) {
        sample.cells[i] = history::cellFromCaption((form.*kReadingLabels[i])->caption());
    }
    sample.message = form.Message_Lbl->caption();
    return sample;
}

// services, settings and session are kept as references and must outlive the form.
THistoryForm::THistoryForm(platform::Component* owner, StartupServices& services,
                           const AppSettings& settings, const history::SessionBuffer& session)
    : THistoryFormDesign(owner), services_(services), settings_(settings), session_(session) {
    HourSpan_cmd->onClick = [this](platform::Control&) { showSpan(history::Span::Hour); };
    DaySpan_cmd->onClick = [this](platform::Control&) { showSpan(history::Span::Day); };
    WeekSpan_cmd->onClick = [this](platform::Control&) { showSpan(history::Span::Week); };
    History_Chart->onPointer = [this](platform::Chart&) { HistoryChartPointer(); };
    onHide = [this](platform::Form&) { FormHide(); };
}

HistoryTexts ApplyHistoryLanguage(THistoryFormDesign& form, const std::filesystem::path& langFolder,
                                  const std::string& language) {
    const auto doc = platform::IniDocument::load(LanguageFile(langFolder, language));
    // A key that the language file lacks yields the fallback, so an incomplete translation still
    // gives every text a value.
    auto text = [&](const char* section, const char* key, const std::string& fallback) {
        return doc.get(section, key).value_or(fallback);
    };
    form.setCaption(text(kHistorySection, "HistoryForm", "History"));
    for (auto* button : {form.HourSpan_cmd, form.DaySpan_cmd, form.WeekSpan_cmd}) {
        // The button's name is its key in the file. Its present caption is the fallback, so a
        // missing key leaves the button unchanged.
        button->setCaption(text(kHistorySection, button->name().c_str(), button->caption()));
    }
    HistoryTexts texts;
    texts.skipped = text(kHistorySection, kSkippedKey, "lines skipped");
    const history::ChartTexts defaults;
    for (std::size_t c = 0; c < history::kChartCount; ++c) {
        const auto& title = kChartTitleKeys[c];
        const auto caption = doc.get(kMonitorSection, title.key);
        // A translated "Voltage" becomes "Voltage (V)"; without a translation the default title is
        // taken whole, with no unit added.
        texts.chart.titles[c] = caption ? *caption + title.unit : defaults.titles[c];
    }
    for (std::size_t r = 0; r < history::kReadingCount; ++r) {
        texts.chart.readings[r] = text(kMonitorSection, kReadingNameKeys[r], defaults.readings[r]);
    }
    return texts;
}

history::Bands THistoryForm::bands() const {
    history::Bands b;
    auto counted = [&](Reading r, std::int32_t min, std::int32_t max) {
        b[static_cast<std::size_t>(history::readingIndex(r))] =
            history::Band{double(min), double(max)};
    };
    counted(Reading::CpuTemp, settings_.CpuMin, settings_.CpuMax);
    counted(Reading::SysTemp, settings_.SysMin, settings_.SysMax);
    counted(Reading::CpuFan, settings_.Fan1Min, settings_.Fan1Max);
    counted(Reading::SysFan, settings_.Fan2Min, settings_.Fan2Max);
    auto voltage = [&](Reading r, const std::string& min, const std::string& max) {
        const auto low = parseVoltageLimit(min, settings_.LocaleDecimal);
        const auto high = parseVoltageLimit(max, settings_.LocaleDecimal);
        // A band needs both ends. If either text cannot be parsed with the user's decimal
        // separator, the entry stays as the fresh Bands object has it.
        if (low && high)
            b[static_cast<std::size_t>(history::readingIndex(r))] = history::Band{*low, *high};
    };
    voltage(Reading::V33, settings_.V33Min, settings_.V33Max);
    voltage(Reading::V5, settings_.V5Min, settings_.V5Max);
    voltage(Reading::V12, settings_.V12Min, settings_.V12Max);
    voltage(Reading::Vcore, settings_.VcoreMin, settings_.VcoreMax);
    return b;
}

void THistoryForm::open() {
    const std::filesystem::path languages = services_.programFolder() / "Lang";
    texts_ = ApplyHistoryLanguage(*this, languages, settings_.Language);
    normalMessages_ = history::normalMessages(languages);
    // The session buffer is passed along with the log folder, so samples of the running session
    // join the rows read from the files.
    history::LogRead read = history::readHistory(dataLogFolder(services_.host), &session_);
    rows_ = std::move(read.rows);
    skippedRows_ = read.skippedRows;
    // The charts are built before show(), so the window appears already filled. The texts and
    // normal messages have to be loaded by now, since rebuild() uses them.
    rebuild();
    show();
    bringToFront();
}

void THistoryForm::showSpan(history::Span span) {
    span_ = span;
    rebuild();
}

void THistoryForm::sampleAdded(const history::LogRow& sample) {
    // While the window is hidden rows_ stays empty; without this check it would grow again after
    // FormHide() has released it.
    if (!visible()) return;
    rows_.push_back(sample);
    rebuild();
}

void THistoryForm::rebuild() {
    history::ChartInput input;
    input.rows = &rows_;
    input.span = span_;
    // The charts end at the newest sample: the running session's, or the
    // last log line when the monitor has not sampled yet.
    input.end = rows_.empty() ? nowOf(services_.clock()) : history::newestTime(rows_);
    input.bands = bands();
    input.normalMessages = normalMessages_;
    model_ = history::buildChartModel(input);
    // model_ must be replaced first: both the chart data here and the range and pointer texts
    // below are derived from it.
    History_Chart->setData(history::chartData(model_, texts_.chart));

    std::string range = history::timeText(model_.from) + kRangeDash + history::timeText(model_.to);
    // With three skipped lines and the default text, the caption ends in "   (3 lines skipped)".
    if (skippedRows_ > 0)
        range += "   (" + std::to_string(skippedRows_) + " " + texts_.skipped + ")";
    Range_Lbl->setCaption(range);
    // The span shown is the bold button.
    for (auto [button, shows] :
         {std::pair{HourSpan_cmd, history::Span::Hour}, std::pair{DaySpan_cmd, history::Span::Day},
          std::pair{WeekSpan_cmd, history::Span::Week}}) {
        platform::Font font = button->font();
        font.bold = shows == span_;
        button->setFont(font);
    }
    // The pointer may rest on the chart while the model under it changes, so its text is worked
    // out again without waiting for a pointer event.
    HistoryChartPointer();
}

void THistoryForm::HistoryChartPointer() {
    const auto& at = History_Chart->pointer();
    // No pointer position gives an empty text.
    Pointer_Lbl->setCaption(
        at ? history::pointerText(model_, static_cast<history::LocalSeconds>(*at), texts_.chart)
           : "");
}

// Swapping with a temporary vector gives the memory back, whereas clear() may keep the capacity.
// texts_ and skippedRows_ stay, because open() overwrites them.
void THistoryForm::FormHide() {
    // Nothing of the history stays while nobody looks at it.
    std::vector<history::LogRow>().swap(rows_);
    model_ = history::ChartModel{};
    History_Chart->clearData();
    History_Chart->setPointer(std::nullopt);
    Pointer_Lbl->setCaption("");
}

}  // namespace qmv::monitor
