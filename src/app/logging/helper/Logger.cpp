/*
 * Queues an error record that goes straight into the log store on the writer thread.
 */
#include "logging/helper/Logger.h"

#include "logging/LogEntity.h"
#include "logging/LogWriter.h"

namespace helper {

void Logger::error(LogType type, const QString& message)
{
    // Without a registered log store, the record is dropped.
    if (auto writer = LogWriter::shared()) {
        writer->post([entity = LogEntity::make(LogLevel::error, type, message)](LogStore& store) {
            store.insertLog(entity);
        });
    }
}

} // namespace helper
