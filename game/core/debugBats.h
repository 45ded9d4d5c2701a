#pragma once

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

#include <mutex>
#include <string>

class debugBats;

/// The on-screen console: shows the engine log's error lines, numbered, in red.
class debugBats : public engine::Component
{
  public:
    debugBats();
    ~debugBats() override;

    /// The first console made.
    static debugBats *Instance();

    void AddText(const std::string &str);
    /// Moves the console out of sight, or back.
    void ShowHide();

    int GetCount() const;
    bool IsShow() const
    {
        return isShow;
    }
    std::string GetBuffer() const;

    engine::Ref<engine::Text> logText;
    engine::Ref<engine::Node> content;

    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void OnLog(engine::LogLevel level, const std::string &message);
    void Unsubscribe();

    mutable std::mutex m_mutex; // the log may speak from any thread
    std::string MyStrBulder;
    int count = 0;
    bool isShow = false;
    engine::Log::ListenerId m_listener = 0;
};
