/*
 * Reads the discoverer's list as it stands: the first slave unit listed for the subject, or none.
 */
#include "discovery/DeviceDiscoveryRepositoryImpl.h"

DeviceDiscoveryRepositoryImpl::DeviceDiscoveryRepositoryImpl(std::shared_ptr<DeviceDiscoverer> discoverer)
    : m_discoverer(std::move(discoverer))
{ }

QCoro::Task<std::optional<DiscoveryDevice>> DeviceDiscoveryRepositoryImpl::getSlaveDeviceInUse(QString subjectId)
{
    co_return m_discoverer->getSlaveDevice(subjectId);
}
