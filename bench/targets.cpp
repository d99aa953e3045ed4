/*
 * Keeps a list of performance targets, runs the benchmarks and turns the results into an exit
 * code. The Target functions append goals to one shared list, normally while statics are being
 * initialised, so the list is full before main starts. main hands the library a reporter that
 * stores figures under each benchmark's run name, and only after the run does it judge the goals
 * against them. Goals and figures meet by name alone.
 */
#include "targets.h"

#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace QL::Bench {
namespace {

// One entered target. The kind decides how the other fields are read: reference is a second
// benchmark for Speed, Cost, Memory and CounterRatio, a counter's name for AtMost, and empty for
// NoAllocations.
struct Goal {
    enum class Kind { Speed, Cost, Memory, NoAllocations, AtMost, CounterRatio };

    Kind kind;
    // Looked up by exact match with the run name, so a benchmark with arguments needs its suffix
    // too, as in name/64.
    std::string subject;
    /// The counter, for AtMost.
    std::string reference;
    /// The limit, for AtMost.
    double ratio = 0;
    /// For CounterRatio.
    std::string counter;
};

// A function-local static is built on first use, so statics in other source files can add goals
// whatever order they are initialised in.
std::vector<Goal>& Goals() {
    static std::vector<Goal> s_Goals;
    return s_Goals;
}

/// Shows and keeps the median of each benchmark's repetitions.
class Medians final : public benchmark::ConsoleReporter {
public:
    Medians() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The run name leaves out the aggregate suffix, so the repetitions and their median
            // share one key.
            const std::string name = run.run_name.str();
            if (const auto count = run.counters.find(AllocationsCounter);
                count != run.counters.end()) {
                // The maximum over the repetitions, not the median: with counts 0, 0 and 3 the
                // median would hide the one that allocated.
                m_Allocations[name] = std::max(m_Allocations[name], count->second.value);
            }
            // A benchmark that runs once gets no aggregates, so its single run stands in for the
            // median.
            if (!run.error_occurred && (run.aggregate_name == "median" || run.repetitions == 1)) {
                // Dividing by the unit's multiplier gives seconds per iteration, so benchmarks
                // that report in different units can be compared: 3 microseconds becomes 3 / 1e6.
                m_Times[name] = run.GetAdjustedRealTime() / GetTimeUnitMultiplier(run.time_unit);
                if (const auto bytes = run.counters.find(MemoryCounter);
                    bytes != run.counters.end()) {
                    m_Memory[name] = bytes->second.value;
                }
                for (const auto& [counter, value] : run.counters) {
                    m_Counters[name][counter] = value.value;
                }
                ConsoleReporter::ReportRuns({run});
            }
        }
    }

    /// Prints the verdict. A goal whose benchmarks did not run is missed, unless there is a filter.
    [[nodiscard]] bool IsMissed(const Goal& goal) const {
        const char* subject = goal.subject.c_str();
        // A subject that did not run falls through to the check of m_Times below, which prints it
        // as not run. One that ran must have reported the allocations counter, since at() throws
        // without it.
        if (goal.kind == Goal::Kind::NoAllocations && m_Times.contains(goal.subject)) {
            const double count = m_Allocations.at(goal.subject);
            std::printf("%s %s: %.0f allocations once warm\n", Verdict(count == 0), subject, count);
            return count != 0;
        }
        if (goal.kind == Goal::Kind::AtMost) {
            const auto counters = m_Counters.find(goal.subject);
            const auto counter = counters == m_Counters.end()
                                     ? std::optional<double>()
                                     : Find(counters->second, goal.reference);
            if (!counter) {
                std::printf("not run %s\n", subject);
                return benchmark::GetBenchmarkFilter().empty();
            }
            const bool isMet = *counter <= goal.ratio;
            std::printf("%s %s: %s %g (at most %g)\n", Verdict(isMet), subject,
                        goal.reference.c_str(), *counter, goal.ratio);
            return !isMet;
        }
        if (goal.kind == Goal::Kind::CounterRatio) {
            const auto subjectCounter = FindOf(goal.subject, goal.counter);
            const auto referenceCounter = FindOf(goal.reference, goal.counter);
            if (!subjectCounter || !referenceCounter) {
                std::printf("not run %s\n", subject);
                return benchmark::GetBenchmarkFilter().empty();
            }
            // A reference of zero gives infinity or NaN, and neither passes the comparison with a
            // finite limit, so the goal counts as missed.
            const double ratio = *subjectCounter / *referenceCounter;
            const bool isMet = ratio <= goal.ratio;
            std::printf("%s %s: %.2f times the %s of %s (at most %g)\n", Verdict(isMet), subject,
                        ratio, goal.counter.c_str(), goal.reference.c_str(), goal.ratio);
            return !isMet;
        }
        if (!m_Times.contains(goal.subject) || !m_Times.contains(goal.reference)) {
            std::printf("not run %s\n", subject);
            return benchmark::GetBenchmarkFilter().empty();
        }
        const bool isSpeed = goal.kind == Goal::Kind::Speed;
        const bool isMemory = goal.kind == Goal::Kind::Memory;
        const auto& figures = isMemory ? m_Memory : m_Times;
        // Lower is better for both time and memory, so speed is the inverse. A subject at 2 ms
        // against a reference at 8 ms has cost 0.25 and speed 4, which meets a Speed target of 3.
        // For a Memory goal both benchmarks must have reported MemoryCounter, as only their times
        // were checked above.
        const double cost = figures.at(goal.subject) / figures.at(goal.reference);
        const bool isMet = isSpeed ? 1 / cost >= goal.ratio : cost <= goal.ratio;
        std::printf("%s %s: %.2f times the %s of %s (at %s %g)\n", Verdict(isMet), subject,
                    isSpeed ? 1 / cost : cost,
                    isSpeed    ? "speed"
                    : isMemory ? "memory"
                               : "cost",
                    goal.reference.c_str(), isSpeed ? "least" : "most", goal.ratio);
        return !isMet;
    }

private:
    static const char* Verdict(bool isMet) { return isMet ? "met   " : "MISSED"; }

    // An empty result keeps a counter that was not reported apart from one that reported zero.
    static std::optional<double> Find(const std::map<std::string, double>& counters,
                                      const std::string& name) {
        const auto found = counters.find(name);
        return found == counters.end() ? std::nullopt : std::optional(found->second);
    }

    [[nodiscard]] std::optional<double> FindOf(const std::string& subject,
                                               const std::string& counter) const {
        const auto counters = m_Counters.find(subject);
        return counters == m_Counters.end() ? std::nullopt : Find(counters->second, counter);
    }

    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_Memory;
    // Highest count seen in any reported run; the other maps hold figures of the median or single
    // run.
    std::map<std::string, double> m_Allocations;
    std::map<std::string, std::map<std::string, double>> m_Counters;
};

}  // namespace

Target Target::Speed(std::string subject, std::string reference, double ratio) {
    Goals().push_back({Goal::Kind::Speed, std::move(subject), std::move(reference), ratio});
    return {};
}

Target Target::Cost(std::string subject, std::string reference, double ratio) {
    Goals().push_back({Goal::Kind::Cost, std::move(subject), std::move(reference), ratio});
    return {};
}

Target Target::Memory(std::string subject, std::string reference, double ratio) {
    Goals().push_back({Goal::Kind::Memory, std::move(subject), std::move(reference), ratio});
    return {};
}

Target Target::NoAllocations(std::string subject) {
    // The reference stays empty and the ratio 0; IsMissed needs neither for this kind.
    Goals().push_back({Goal::Kind::NoAllocations, std::move(subject)});
    return {};
}

Target Target::AtMost(std::string subject, std::string counter, double limit) {
    // The counter's name goes into reference and the limit into ratio, which is where IsMissed
    // reads them for AtMost.
    Goals().push_back({Goal::Kind::AtMost, std::move(subject), std::move(counter), limit});
    return {};
}

Target Target::CounterRatio(std::string subject, std::string reference, std::string counter,
                            double ratio) {
    Goals().push_back({Goal::Kind::CounterRatio, std::move(subject), std::move(reference), ratio,
                       std::move(counter)});
    return {};
}

}  // namespace QL::Bench

int main(int argc, char** argv) {
    // Short, shuffled repetitions, so that a busy moment does not fall on one side of a ratio.
    std::vector<std::string> defaults = {"--benchmark_repetitions=9", "--benchmark_min_time=0.05",
                                         "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments(argv, argv + argc);
    for (std::string& argument : defaults) {
        // Inserted right after the program name, ahead of the caller's own flags. The library
        // parses in order and the last value wins, so --benchmark_repetitions=3 on the command
        // line overrides the 9. The pointers refer into defaults, which must outlive the parsing.
        arguments.insert(arguments.begin() + 1, argument.data());
    }
    int count = static_cast<int>(arguments.size());
    // Removes the flags it recognises and lowers count, so whatever is left afterwards is unknown.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }

    QL::Bench::Medians medians;
    benchmark::RunSpecifiedBenchmarks(&medians);
    std::puts("\nTargets");
    bool missed = false;
    for (const auto& goal : QL::Bench::Goals()) {
        // The compound assignment does not short-circuit, so every goal prints its verdict even
        // after one was missed.
        missed |= medians.IsMissed(goal);
    }
    return missed ? 1 : 0;
}
