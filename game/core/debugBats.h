#pragma once

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/ui/Text.h"

#include <memory>
#include <mutex>
#include <string>

/// The on-screen console: shows the engine log's error lines, numbered, in red.
class debugBats : public engine::Component
{
  public:
    debugBats();
    ~debugBats() override;

    /// The first console made; null once it is gone.
    static debugBats *Instance();

    /// Appends "count:str" as a new line.
    void AddText(const std::string &str);
    /// Moves the console out of sight, or back. The first call hides it.
    void ShowHide();

    /// Lines added so far.
    int GetCount() const;
    bool IsShow() const
    {
        return isShow;
    }
    std::string GetBuffer() const;

    engine::Ref<engine::Text> logText;
    /// The scrolling content's node; its rectangle grows with the lines.
    engine::Ref<engine::Node> content;

    void Deserialize(engine::TemplateReader &reader) override;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    // The log may speak from any thread and hands its listeners over before calling them, so a line
    // can arrive after the console is gone: the listener holds this buffer weakly, never the console.
    struct Buffer
    {
        mutable std::mutex mutex;
        std::string MyStrBulder;
        int count = 0;

        void Add(const std::string &str);
    };

    void Unsubscribe();

    std::shared_ptr<Buffer> m_buffer = std::make_shared<Buffer>();
    bool isShow = false;
    engine::Log::ListenerId m_listener = 0;
};
