#pragma once

class QThreadPool;

// The threads Nyro's own work runs on away from the main thread: calendar loads, cover decoding, icon
// and thumbnail lookups.
//
// Not Qt's global pool: Qt's raster engine splits every large fill of a paint into pieces for that pool
// and waits on the main thread until they are done, so a paint would wait behind a calendar load or a
// shelf's worth of icon lookups queued there.
namespace NyroWorkPool {

// Made on first use; waited for and gone when the application object goes, as Qt's own pool is.
QThreadPool *instance();

// Set once the application is quitting: long work checks it and gives up, and work not begun is dropped.
bool stopping();

} // namespace NyroWorkPool
