#pragma once

#include "core/SingletonGetMono.h"
#include "engine/Signal.h"

#include <cstdint>
#include <filesystem>
#include <string>

/// Fetches the update package named by the cached update information beside the data directory and
/// hands it to the host's installer. The version panel starts it; the host reaches it on the node
/// "Download".
class Download : public SingletonGetMono<Download>
{
  public:
    enum class DownType
    {
        DownStart = 0, ///< nothing downloaded yet, or the last try failed (`failure` says why)
        DownIng = 1,   ///< running
        DownDone = 2,  ///< downloaded and handed to the installer
    };

    DownType downType = DownType::DownStart;

    /// Bytes of the package received so far, and its announced length (0 while unknown).
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    /// Why the last download failed; empty while none has.
    std::string failure;
    /// Raised as the package arrives, and once more when the download has ended either way.
    engine::Signal<void(), Download> onProgress;

    /// Starts the download of the update information's `path` into the package file: again after a
    /// failure, not while one runs; once the package is downloaded, hands it to the installer again.
    void StayDow();

    /// The package file: beside the data directory, its path followed directly by "Tovaquin".
    static std::filesystem::path PackageFile();

  protected:
    void Awake() override;
};
