// The history window: charts of the readings over the last hour, day or
// week, read from the data log's files and the session's own samples when
// the window opens. What it read is given back when it closes; while it is
// closed only the main window's small session buffer is kept.
#pragma once

#include <filesystem>
#include <vector>

#include "monitor/forms/HistoryFormDesign.h"
#include "monitor/forms/MainFormDesign.h"
#include "monitor/history/ChartModel.h"
#include "monitor/history/ChartView.h"
#include "monitor/history/SessionBuffer.h"
#include "monitor/settings/AppSettings.h"
#include "monitor/startup/StartupServices.h"

namespace qmv::monitor {

// The window's texts in a language: the captions of its design, and what
// the behaviour writes later.
struct HistoryTexts {
    history::ChartTexts chart;
    std::string skipped;  // after the number of lines that could not be read
};
HistoryTexts ApplyHistoryLanguage(THistoryFormDesign& form, const std::filesystem::path& langFolder,
                                  const std::string& language);

class THistoryForm : public THistoryFormDesign {
  public:
    THistoryForm(platform::Component* owner, StartupServices& services, const AppSettings& settings,
                 const history::SessionBuffer& session);

    // Reads the logs and the session's samples and shows the window.
    void open();
    void showSpan(history::Span span);
    // A monitor cycle's sample while the window is open.
    void sampleAdded(const history::LogRow& sample);

    const history::ChartModel& model() const { return model_; }
    history::Span span() const { return span_; }
    std::size_t rowCount() const { return rows_.size(); }
    std::size_t skippedRows() const { return skippedRows_; }

    void FormHide();
    void HistoryChartPointer();

  private:
    void rebuild();
    history::Bands bands() const;

    StartupServices& services_;
    const AppSettings& settings_;
    const history::SessionBuffer& session_;
    history::Span span_ = history::Span::Hour;
    HistoryTexts texts_;
    std::vector<std::string> normalMessages_;
    std::vector<history::LogRow> rows_;
    std::size_t skippedRows_ = 0;
    history::ChartModel model_;
};

// The readings as the main window shows them now, as a log line would hold them.
history::LogRow sessionSample(const TMainFormDesign& form, const platform::Clock& clock);

}  // namespace qmv::monitor
