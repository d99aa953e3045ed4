/*
 * Runs a task pool of scripted jobs on two agents and compares what happens with a text trace. A
 * job carries callbacks and the status its agent answers on start. The agents note their calls in
 * one string that the fixture owns beside the pool. A test queues jobs through Add, hooks in
 * behaviour and calls the fixture's Update, which returns the trace and empties it, so a
 * comparison covers what was noted since the last Update that returned.
 */
#include "base/task_pool.h"

#include "support/checks.h"

namespace QL::Testing {
namespace {

using enum StartTaskStatus;

struct Job final : TaskBase {
    [[nodiscard]] std::string Description() const override { return std::to_string(SerialId()); }

    // Drops the callbacks too, because they capture locals of a test by reference and a job
    // acquired again must not call them.
    void Clear() override {
        TaskBase::Clear();
        answer = CanResume;
        onStart = onUpdate = onReset = [] {};
    }

    StartTaskStatus answer = CanResume;
    std::function<void()> onStart = [] {};
    std::function<void()> onUpdate = [] {};
    std::function<void()> onReset = [] {};
};

class Agent final : public ITaskAgent<Job> {
public:
    Agent(std::string name, std::string& trace) : m_Name(std::move(name)), m_Trace(trace) {}

    [[nodiscard]] Job* Task() const override { return m_Task; }
    // The colon in trace entries such as "a:start2" proves that the pool initialized the agent
    // once before using it.
    void Initialize() override { m_Name += ":"; }
    void Shutdown() override { m_Trace += m_Name + "shutdown "; }

    StartTaskStatus Start(Job& task) override {
        m_Task = &task;
        // The callback runs before the note: one that throws leaves no start entry, and one that
        // removes its own task is followed by a read of that task, which must still be alive.
        task.onStart();
        Note("start");
        return m_Task->answer;
    }

    void Update(float elapseSeconds, float realElapseSeconds) override {
        EXPECT_EQ(std::pair(elapseSeconds, realElapseSeconds), std::pair(1.0F, 2.0F));
        m_Task->onUpdate();
        Note("update");
    }

    void Reset() override {
        Note("reset");
        // The pointer is cleared before the callback runs, so a throwing onReset still leaves the
        // agent without a task.
        std::exchange(m_Task, nullptr)->onReset();
    }

private:
    /// Reads the task, and so shows one that was released too early as number 0.
    void Note(const std::string& what) { m_Trace += m_Name + what + m_Task->Description() + " "; }

    std::string m_Name;
    std::string& m_Trace;
    Job* m_Task = nullptr;
};

class TaskPoolTest : public ::testing::Test {
protected:
    TaskPoolTest() {
        // The agent added last is the first to get a task, which is why traces begin with "a".
        pool.AddAgent(std::make_unique<Agent>("b", trace));
        pool.AddAgent(std::make_unique<Agent>("a", trace));
    }

    Job& Add(int serialId, int priority = 0, TaskTag tag = {}) {
        auto job = ReferencePool::Acquire<Job>();
        job->Initialize(serialId, std::move(tag), priority, serialId * 10);
        // Taken before the move gives the job to the pool. The user data is ten times the serial
        // id, so task 3 carries 30.
        Job& added = *job;
        pool.AddTask(std::move(job));
        return added;
    }

    std::string Update() {
        pool.Update(1, 2);
        return std::exchange(trace, {});
    }

    /// Each serial id with a sign for its status: waiting, running or done.
    static std::string Summary(const std::vector<TaskInfo>& infos) {
        std::string text;
        for (const TaskInfo& info : infos) {
            // The status is an index into the three signs, so its values must stay 0 waiting, 1
            // running, 2 done. Task 2 when done gives "2!".
            text += info.Description() + ".>!"[static_cast<int>(info.Status())];
        }
        return text;
    }

    std::string Summary() const { return Summary(pool.GetAllTaskInfos()); }

    // Checks after each test that the jobs in use are exactly those the pool still lists, which
    // catches a leaked job.
    void TearDown() override { EXPECT_EQ(InUse<Job>(), std::ssize(pool.GetAllTaskInfos())); }

    std::string trace;
    TaskPool<Job> pool;
};

TEST_F(TaskPoolTest, StartsByPriorityAndHandsAFreedAgentTheNextTask) {
    Add(1, 0);
    Job& urgent = Add(2, 5, "tag");
    Add(3, 5);
    Add(4, 1);
    // Tasks 2 and 3 share priority 5 and keep the order in which they were added.
    EXPECT_EQ(Summary(), "2.3.4.1.");
    EXPECT_EQ(Update(), "a:start2 b:start3 ");

    Add(5, 9);
    urgent.onUpdate = [&] { urgent.SetDone(true); };
    // Task 5 has the highest priority but takes no agent from a running task. Task 2 is only
    // marked done here, and its agent is reset in the next update that isn't paused.
    EXPECT_EQ(Update(), "a:update2 b:update3 ");
    EXPECT_EQ(Summary(), "2!3>5.4.1.");

    pool.SetPaused(true);
    EXPECT_EQ(Update(), "");
    pool.SetPaused(false);
    // The freed agent gets task 5 only after the walk over the running tasks has also updated task
    // 3.
    EXPECT_EQ(Update(), "a:reset2 b:update3 a:start5 ");
    EXPECT_FALSE(urgent.Done() || urgent.Tag() || urgent.UserData().has_value());
}

TEST_F(TaskPoolTest, KeepsOnlyTheTasksThatWaitOrResume) {
    Add(1).answer = HasToWait;
    Add(2).answer = Done;
    Add(3).answer = UnknownError;
    Add(4);
    // Agent a is reset after a start that doesn't resume and is offered the next task at once.
    // Task 1 stays queued, 2 and 3 are dropped, and 1 isn't offered again in the same update,
    // although b is free.
    EXPECT_EQ(Update(), "a:start1 a:reset1 a:start2 a:reset2 a:start3 a:reset3 a:start4 ");
    EXPECT_EQ(Summary(), "4>1.");
    EXPECT_EQ(pool.FreeAgentCount(), 1);
}

TEST_F(TaskPoolTest, FindsAndRemovesTasksBySerialIdAndTag) {
    Add(1, 0, "x");
    Add(2);
    Add(3, 0, "x");
    Add(4, 0, "");
    Update();
    EXPECT_EQ(Summary(pool.GetTaskInfos("x")), "1>3.");
    EXPECT_EQ(Summary(pool.GetTaskInfos(std::nullopt)), "2>");
    EXPECT_EQ(std::any_cast<int>(pool.GetTaskInfo(3).UserData()), 30);

    // Task 1 is running and 3 is waiting, so only 1 causes an agent reset in the trace below.
    EXPECT_EQ(pool.RemoveTasks("x"), 2);
    EXPECT_FALSE(pool.RemoveTask(1));
    EXPECT_FAILS(pool.GetTaskInfo(1).Status(), "Data is invalid.");
    EXPECT_EQ(pool.RemoveAllTasks(), 2);
    pool.Shutdown();
    EXPECT_EQ(trace, "a:reset1 b:reset2 b:shutdown a:shutdown ");
    EXPECT_FAILS(pool.AddAgent(nullptr), "Task agent is invalid.");
}

TEST_F(TaskPoolTest, AnAgentMayRemoveAnyTaskWhileItStarts) {
    Add(1).onStart = [&] {
        EXPECT_EQ(Summary(), "1>2.3.");
        // Removing the task that is just starting succeeds once. Its reset waits until Start has
        // returned, while task 2 leaves before any agent sees it and task 4 still starts in this
        // update.
        EXPECT_TRUE(pool.RemoveTask(1) && pool.RemoveTask(2));
        EXPECT_FALSE(pool.RemoveTask(1));
        Add(4);
    };
    Add(2);
    Add(3);
    EXPECT_EQ(Update(), "a:start1 a:reset1 a:start3 b:start4 ");
}

TEST_F(TaskPoolTest, AnAgentMayRemoveAnyTaskWhileItUpdates) {
    Add(1).onUpdate = [&] { EXPECT_EQ(pool.RemoveAllTasks(), 3); };
    Add(2);
    Add(3);
    Update();
    // Agent b is reset inside the callback, before a notes its own update. Agent a is reset only
    // after that update has returned.
    EXPECT_EQ(Update(), "b:reset2 a:update1 a:reset1 ");

    Add(4).onUpdate = [&] { pool.Shutdown(); };
    Update();
    EXPECT_EQ(Update(), "b:shutdown a:update4 a:reset4 a:shutdown ");
}

TEST_F(TaskPoolTest, AFailureCostsNoAgentAndLeavesNoTaskInBothLists) {
    const auto fail = [] { throw FrameworkException("boom"); };
    Add(1).onStart = fail;
    Add(2).onUpdate = fail;
    EXPECT_FAILS(Update(), "boom");
    EXPECT_EQ(Summary(), "2.");
    EXPECT_EQ(pool.FreeAgentCount(), 2);

    // The failed update threw before it could empty the trace, so the reset of task 1 still shows
    // here.
    EXPECT_EQ(Update(), "a:reset1 a:start2 ");
    EXPECT_FAILS(Update(), "boom");
    // A failing update, unlike a failing start, leaves the task running on its agent.
    EXPECT_EQ(Summary(), "2>");

    pool.RemoveTask(2);
    Add(3).onReset = fail;
    Add(4).onReset = [&] { pool.Shutdown(); };
    Update();
    // The failed reset of 3 doesn't stop the rest: 4 is still reset, the shutdown asked for in
    // that reset reaches both agents, and the exception still comes out.
    EXPECT_FAILS(pool.RemoveAllTasks(), "boom");
    EXPECT_EQ(trace, "a:reset3 b:reset4 a:shutdown b:shutdown ");
}

}  // namespace
}  // namespace QL::Testing
