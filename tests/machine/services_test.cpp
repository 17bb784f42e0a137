// The simulated service control manager: create, open, start, stop, delete,
// status, and what survives into the next run.
#include <gtest/gtest.h>

#include "machine/Machine.h"
#include "tests/support/TempFolder.h"

namespace qmv::machine {
namespace {

namespace svc = platform::service;

// The image is given as a bare file name and placed under System32\Drivers. The other settings are
// the same for each service, so tests differ only in name and image.
platform::ServiceConfig driver(const std::string& name, const std::string& image) {
    return {name,
            name,
            "System32\\Drivers\\" + image,
            svc::KernelDriver,
            svc::SystemStart,
            svc::ErrorNormal};
}

// Each test gets its own state folder, which goes away with the fixture. Booting twice within one
// test therefore stands for two runs of the same computer.
class Services : public ::testing::Test {
  protected:
    // The state folder is what connects one boot with the next: a machine given the same folder
    // takes up the services left there.
    std::unique_ptr<Machine> boot() {
        auto pc = Machine::loadDefault();
        pc->setStateFolder(folder.path());
        return pc;
    }
    test::TempFolder folder;
};

TEST_F(Services, LifecycleOfAKernelDriverService) {
    auto pc = boot();
    auto& control = pc->services();
    auto manager = control.openManager();
    ASSERT_TRUE(manager);
    auto service = manager->create(driver("inpoutx64", "inpoutx64.sys"));
    ASSERT_TRUE(service);
    EXPECT_FALSE(manager->create(driver("inpoutx64", "inpoutx64.sys")));
    // Read directly after the call that failed, as a later call may replace the error; the same
    // order is kept throughout these tests.
    EXPECT_EQ(control.lastError(), svc::ErrorServiceExists);

    platform::ServiceStatusProcess status;
    ASSERT_TRUE(service->queryStatus(status));
    // Creating a service does not start it, although its start type is SystemStart.
    EXPECT_EQ(status.currentState, svc::Stopped);
    EXPECT_EQ(status.serviceType, svc::KernelDriver);

    EXPECT_TRUE(service->start());
    EXPECT_TRUE(pc->board().portIoDriver().loaded()) << "starting runs the driver";
    EXPECT_FALSE(service->start());
    EXPECT_EQ(control.lastError(), svc::ErrorServiceAlreadyRunning);
    service->queryStatus(status);
    EXPECT_EQ(status.currentState, svc::Running);

    EXPECT_TRUE(service->stop());
    EXPECT_FALSE(pc->board().portIoDriver().loaded());
    EXPECT_FALSE(service->stop());
    EXPECT_EQ(control.lastError(), svc::ErrorServiceNotActive);

    // The service object outlives the entry it stands for: afterwards the name cannot be opened,
    // and the query on the old object must fail instead of reporting the last known state.
    EXPECT_TRUE(service->remove());
    EXPECT_FALSE(manager->open("inpoutx64"));
    EXPECT_EQ(control.lastError(), svc::ErrorServiceDoesNotExist);
    EXPECT_FALSE(service->queryStatus(status));
}

TEST_F(Services, RunningServicesAreRunningInTheNextRun) {
    {
        auto pc = boot();
        // The manager is a temporary that is gone at the end of this statement, so the service
        // must work without it.
        auto service = pc->services().openManager()->create(driver("inpout32", "inpout32.sys"));
        ASSERT_TRUE(service->start());
    }
    auto pc = boot();
    auto& control = pc->services();
    // The driver is loaded before anybody opens the service: the first machine ended without a
    // stop, and that counts as still running.
    EXPECT_TRUE(pc->board().portIoDriver().loaded());
    auto service = control.openManager()->open("inpout32");
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->start());
    EXPECT_EQ(control.lastError(), svc::ErrorServiceAlreadyRunning);
}

TEST_F(Services, UnknownImagesAndBadNamesAreRefused) {
    auto pc = boot();
    auto& control = pc->services();
    auto manager = control.openManager();
    // Creation accepts an image that does not exist; only the start looks for it and fails.
    auto service = manager->create(driver("other", "missing.sys"));
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->start());
    EXPECT_EQ(control.lastError(), svc::ErrorFileNotFound);
    // Empty, leading out of a folder, containing a separator, and starting with a dot. Both create
    // and open have to refuse them, so a bad name cannot get in by either way.
    for (const char* name : {"", "../escape", "a/b", ".hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager->create(driver(name, "inpout32.sys")));
        EXPECT_EQ(control.lastError(), svc::ErrorInvalidName);
        EXPECT_FALSE(manager->open(name));
    }
}

}  // namespace
}  // namespace qmv::machine
