# Front door for humans and testing frameworks.
#   make run          build the release engine and start it on this terminal
#   make test         build and run every test, in release and under ASan+UBSan,
#                     and the parallel search tests under ThreadSanitizer
#   make test-tsan    only the ThreadSanitizer run (build/tsan, suites Threads*)
#   make bench        build the release engine and run its benchmark
#   make EXE=name     build the release engine and copy it to "name"
#   make pgo          profile-guided release engine in build/pgo (trained on
#                     its bench; g++ only); with EXE=name also copied there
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
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
RELEASE_DIR := build/release
SANITIZE_DIR := build/sanitize
TSAN_DIR := build/tsan
WINDOWS_DIR := build/windows
PGO_DIR := build/pgo
# Empty: the binary runs on any x86-64.
ARCH ?=
RELEASE_CONFIG := -DCMAKE_BUILD_TYPE=Release -DVELMORA_ARCH=$(ARCH)
FUZZ_DIR := build/fuzz
PREFIX ?= /usr/local
BINDIR ?= $(PREFIX)/bin
MAN6DIR ?= $(PREFIX)/share/man/man6
DEB_DIR := build/deb
FUZZ_SECONDS ?= 20
# The toolchain is given only to the first configure; cmake keeps it.
WINDOWS_TOOLCHAIN := $(if $(wildcard $(WINDOWS_DIR)/CMakeCache.txt),,-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)

.PHONY: all build run test test-release test-sanitize test-tsan bench pgo clean
.PHONY: windows test-windows test-windows-if-present
.PHONY: fuzz fuzz-if-present
.PHONY: install uninstall deb test-install

all: build
ifdef EXE
	cp $(RELEASE_DIR)/velmora $(EXE)
endif

build:
	$(CMAKE) -S . -B $(RELEASE_DIR) $(RELEASE_CONFIG) >/dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS) --target velmora

run: build
	./$(RELEASE_DIR)/velmora

bench: build
	./$(RELEASE_DIR)/velmora bench

# Instrumented build, a bench run as training, then the build from its
# profile; the profile of an earlier run is thrown away first.
pgo:
	$(CMAKE) -S . -B $(PGO_DIR) $(RELEASE_CONFIG) -DVELMORA_TESTS=OFF -DVELMORA_PGO=generate >/dev/null
	$(CMAKE) --build $(PGO_DIR) -j $(JOBS) --target velmora
	rm -rf $(PGO_DIR)/pgo-profile
	./$(PGO_DIR)/velmora bench >/dev/null
	$(CMAKE) -S . -B $(PGO_DIR) $(RELEASE_CONFIG) -DVELMORA_TESTS=OFF -DVELMORA_PGO=use >/dev/null
	$(CMAKE) --build $(PGO_DIR) -j $(JOBS) --target velmora
ifdef EXE
	cp $(PGO_DIR)/velmora $(EXE)
endif
	@echo "pgo: $(PGO_DIR)/velmora"

test: test-release test-sanitize test-tsan test-install test-windows-if-present fuzz-if-present

test-release:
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
