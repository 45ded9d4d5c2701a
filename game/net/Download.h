#pragma once

#include "core/SingletonGetMono.h"

#include <filesystem>

/// Fetches the update package named by the cached update information into the data directory and
/// hands it to the host's installer. The version panel starts it; the host reaches it on the node
/// "Download".
class Download : public SingletonGetMono<Download>
{
  public:
    enum class DownType
    {
        DownStart = 0, ///< nothing downloaded yet
        DownIng = 1,   ///< running, or failed (a failed download stays here)
        DownDone = 2,  ///< downloaded and handed to the installer
    };

    DownType downType = DownType::DownStart;

    /// Starts the download of the update information's `path` into the package file, once per run:
    /// outside DownStart it does nothing.
    void StayDow();

    /// The package file: in the data directory, named after the directory's last segment followed
    /// by "Tovaquin".
    static std::filesystem::path PackageFile();

  protected:
    void Awake() override;
};
