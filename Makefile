# Front door for humans and testing frameworks.
#   make run          build the release engine and start it on this terminal
#                     (the release engine is profile-guided where g++ can
#                     build it so: see PGO below)
#   make test         build and run every test, in release and under ASan+UBSan,
#                     and the parallel search tests under ThreadSanitizer
#   make test-tsan    only the ThreadSanitizer run (build/tsan, suites Threads*)
#   make bench        build the release engine and run its benchmark
#   make EXE=name     build the release engine and copy it to "name"
#   make pgo          train the profile afresh and build the release engine
#                     from it; with EXE=name also copied there
#   PGO=off           (with any of the above) the plain release build, with
#                     no instrumented engine and no training run
#   ARCH=native       (with any of the above) build for this machine's CPU only
#   make fuzz         build the libFuzzer targets with clang and run each for
#                     FUZZ_SECONDS (20) in parallel (make test runs it when
#                     clang's libFuzzer is installed)
#   make windows      cross-build build/windows/velmora.exe with mingw-w64
#   make test-windows run the Windows suite under wine (make test runs it when
#                     mingw-w64 and wine are installed)
#   make install      build the release engine and install it and its manual
#                     page under PREFIX (/usr/local); DESTDIR is honoured
#   make uninstall    remove what make install installed (same PREFIX, DESTDIR)
#   make deb          build the Debian package build/deb/velmora_VERSION_ARCH.deb
#   make test-install install into a temporary folder, lint the manual page and
#                     check the Debian package (make test runs it)
#   V=1               (with build, run, bench, EXE, pgo, install, deb) show every
#                     compiler line; otherwise each step is one line and its
#                     output is shown only when it fails (kept in build/logs)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
RELEASE_DIR := build/release
SANITIZE_DIR := build/sanitize
TSAN_DIR := build/tsan
WINDOWS_DIR := build/windows
# The instrumented engine and the profile its training run writes.
PGO_TRAIN_DIR := build/pgo-train
PGO_PROFILE_DIR := $(CURDIR)/$(PGO_TRAIN_DIR)/pgo-profile
PGO_STAMP := $(PGO_PROFILE_DIR)/trained
PGO ?= auto
# The compiler cmake takes: $$CXX when given, else c++. Profile-guided builds
# need g++ with -fprofile-prefix-path (g++ 12 and later), so that the two
# build folders' objects share one profile.
PGO_CXX = $(if $(filter environment command line,$(origin CXX)),$(CXX),c++)
PGO_SUPPORTED = $(shell $(PGO_CXX) --version 2>/dev/null | grep -q 'Free Software Foundation' && \
	echo 'int main() { return 0; }' | $(PGO_CXX) -x c++ -fprofile-generate -fprofile-prefix-path=/tmp \
	-o /dev/null - >/dev/null 2>&1 && echo yes)
PGO_ON = $(if $(filter off,$(PGO)),,$(PGO_SUPPORTED))
PGO_NOTE = $(if $(filter off,$(PGO)),PGO=off: the plain release build,$(PGO_CXX) cannot build from a profile (g++ 12 or later can): the plain release build)
# Empty: the binary runs on any x86-64.
ARCH ?=
PLAIN_CONFIG := -DCMAKE_BUILD_TYPE=Release -DVELMORA_ARCH=$(ARCH)
RELEASE_CONFIG = $(PLAIN_CONFIG) -DVELMORA_PGO_DIR=$(PGO_PROFILE_DIR) -DVELMORA_PGO=$(if $(PGO_ON),use,)
FUZZ_DIR := build/fuzz
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MAN6DIR ?= $(PREFIX)/share/man/man6
DEB_DIR := build/deb
FUZZ_SECONDS ?= 20
# The toolchain is given only to the first configure; cmake keeps it.
WINDOWS_TOOLCHAIN := $(if $(wildcard $(WINDOWS_DIR)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)

# One line says what a step does; its output goes to build/logs/LOG.log and
# is shown whole when the step fails. V=1 shows it as it comes instead.
# $(call step,TEXT,LOG,COMMAND); TEXT may hold commas when given through a variable.
LOG_DIR := build/logs
define step
@echo "$(1)"; mkdir -p $(LOG_DIR); \
if [ -n "$(V)" ]; then $(3); else \
	if ! { $(3); } >$(LOG_DIR)/$(2).log 2>&1; then \
		cat $(LOG_DIR)/$(2).log; echo "make: that step failed; its output is also in $(LOG_DIR)/$(2).log"; exit 1; \
	fi; \
fi
endef
PGO_ABOUT = make: the release engine is profile-guided, 5 to 10 % faster: an instrumented engine is
PGO_ABOUT_MORE = make: built and trained a few seconds, then the engine is built from its profile (PGO=off skips that)
STEP_TRAIN_BUILD = make: [1/3] building the instrumented engine in $(PGO_TRAIN_DIR)
STEP_TRAIN = make: [2/3] training the profile: velmora bench 7 and perft 5
STEP_RELEASE = make: $(if $(PGO_ON),[3/3] building $(RELEASE_DIR)/velmora from the profile,building $(RELEASE_DIR)/velmora)

.PHONY: all build run test test-release test-sanitize test-tsan bench pgo pgo-train clean
.PHONY: windows test-windows test-windows-if-present
.PHONY: fuzz fuzz-if-present
.PHONY: install uninstall deb test-install

all: build
ifdef EXE
	cp $(RELEASE_DIR)/velmora $(EXE)
endif

build: pgo-train
	@$(CMAKE) -S . -B $(RELEASE_DIR) $(RELEASE_CONFIG) >/dev/null
	$(call step,$(STEP_RELEASE),release,$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS) --target velmora)

run: build
	@echo "make: starting $(RELEASE_DIR)/velmora (type uci, isready, go depth 8, quit; V=1 shows every compiler line)"
	@./$(RELEASE_DIR)/velmora

bench: build
	./$(RELEASE_DIR)/velmora bench

# The instrumented engine is built in a folder of its own, and trained (a
# short bench and a perft, a few seconds) whenever it is newer than its
# profile; the release objects depend on the profile's stamp and are rebuilt
# after each training.
pgo-train:
ifneq ($(PGO_ON),)
	@echo "$(PGO_ABOUT)"; echo "$(PGO_ABOUT_MORE)"
	@$(CMAKE) -S . -B $(PGO_TRAIN_DIR) $(PLAIN_CONFIG) -DVELMORA_TESTS=OFF -DVELMORA_PGO=generate \
		-DVELMORA_PGO_DIR=$(PGO_PROFILE_DIR) >/dev/null
	$(call step,$(STEP_TRAIN_BUILD),pgo-train,$(CMAKE) --build $(PGO_TRAIN_DIR) -j $(JOBS) --target velmora)
	@if [ ! -e $(PGO_STAMP) ] || [ $(PGO_TRAIN_DIR)/velmora -nt $(PGO_STAMP) ]; then \
		echo "$(STEP_TRAIN)"; \
		rm -rf $(PGO_PROFILE_DIR) && \
		./$(PGO_TRAIN_DIR)/velmora bench 7 >/dev/null && \
		./$(PGO_TRAIN_DIR)/velmora perft 5 >/dev/null && \
		touch $(PGO_STAMP); \
	else \
		echo "make: [2/3] the profile is up to date"; \
	fi
else
	@echo "make: $(PGO_NOTE)"
endif

pgo:
	@test -n "$(PGO_ON)" || { echo "make pgo: $(PGO_NOTE)"; exit 1; }
	rm -f $(PGO_STAMP)
	$(MAKE) --no-print-directory build
ifdef EXE
	cp $(RELEASE_DIR)/velmora $(EXE)
endif

test: test-release test-sanitize test-tsan test-install test-windows-if-present fuzz-if-present

test-release: pgo-train
	$(CMAKE) -S . -B $(RELEASE_DIR) $(RELEASE_CONFIG) >/dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(CMAKE) -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
	$(CMAKE) --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

# The in-process thread tests and the pipe conversations at Threads 4, with
# the engine they talk to built under the same sanitizer; any report fails.
test-tsan:
	$(CMAKE) -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON >/dev/null
	$(CMAKE) --build $(TSAN_DIR) -j $(JOBS) --target velmora velmora_tests
	TSAN_OPTIONS="halt_on_error=1 exitcode=66" $(TSAN_DIR)/tests/velmora_tests --gtest_filter='Threads*'

install: build
	install -d $(DESTDIR)$(BINDIR) $(DESTDIR)$(MAN6DIR)
	install -m 0755 $(RELEASE_DIR)/velmora $(DESTDIR)$(BINDIR)/velmora
	install -m 0644 doc/velmora.6 $(DESTDIR)$(MAN6DIR)/velmora.6

# Below a DESTDIR the folders are the staging tree's own, so those left empty
# go too; on the live system (no DESTDIR) bin and man6 stay.
uninstall:
	rm -f $(DESTDIR)$(BINDIR)/velmora $(DESTDIR)$(MAN6DIR)/velmora.6
ifneq ($(DESTDIR),)
	@for dir in $(BINDIR) $(MAN6DIR); do \
		if [ -d "$(DESTDIR)$$dir" ]; then \
			(cd "$(DESTDIR)" && rmdir -p --ignore-fail-on-non-empty "$${dir#/}"); \
		fi; \
	done
endif

deb: build
	tools/make-deb $(RELEASE_DIR)/velmora $(DEB_DIR)

test-install:
	tests/install/run

windows:
	@tools/windows/setup mingw
	$(CMAKE) -S . -B $(WINDOWS_DIR) $(WINDOWS_TOOLCHAIN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(CMAKE) --build $(WINDOWS_DIR) -j $(JOBS) --target velmora
	@echo "windows: $(WINDOWS_DIR)/velmora.exe"

# The Linux engine is built too: its bench node count is what the Windows one must match.
test-windows: build windows
	@tools/windows/setup wine gtest
	$(CMAKE) -S . -B $(WINDOWS_DIR) >/dev/null
	$(CMAKE) --build $(WINDOWS_DIR) -j $(JOBS) --target velmora_windows_tests
	tools/windows/run-tests $(WINDOWS_DIR) $(RELEASE_DIR)/velmora

test-windows-if-present:
	@if tools/windows/setup --check mingw wine gtest; then \
		$(MAKE) --no-print-directory test-windows; \
	else \
		echo "make test: SKIPPED the Windows suite: mingw-w64 or wine is not installed (tools/windows/setup mingw wine gtest installs them)"; \
	fi

fuzz:
	$(CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_targets
	fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-if-present:
	@if fuzz/run --check; then \
		$(MAKE) --no-print-directory fuzz; \
	else \
		echo "make test: SKIPPED the fuzz run: clang++ with libFuzzer is not installed (apt-get install clang libclang-rt-14-dev)"; \
	fi

clean:
	rm -rf build
