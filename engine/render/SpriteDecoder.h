#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine
{

class Resources;
class Sprite;

/// Decodes sprites on a thread of its own, ahead of their first draw, so that art shown for the first
/// time (a dialog's, the main scene's) is not decoded in the frame that shows it. A sprite the renderer
/// needs before its turn decodes on the renderer's thread, or waits for the decode under way.
class SpriteDecoder
{
  public:
    SpriteDecoder();
    SpriteDecoder(const SpriteDecoder &) = delete;
    SpriteDecoder &operator=(const SpriteDecoder &) = delete;
    /// Stops after the sprite being decoded; the rest decode when they are first drawn.
    ~SpriteDecoder();

    /// Queues the sprites, in order. Sprites that are unloaded before their turn are skipped.
    void Add(const std::vector<std::shared_ptr<Sprite>> &sprites);
    /// Loads (header only) every sprite under the resource folders, in path order, and queues them.
    /// Returns how many were queued.
    std::size_t AddAll(Resources &resources);
    /// Waits until every sprite queued so far is decoded or skipped.
    void Wait();

  private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::weak_ptr<Sprite>> m_queue;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace engine
