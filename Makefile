# Front door for humans and testing frameworks.
#   make run          build the release engine and start it on this terminal
#   make test         build and run every test, in release and under ASan+UBSan
#   make bench        build the release engine and run its benchmark
#   make EXE=name     build the release engine and copy it to "name"
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
RELEASE_DIR := build/release
SANITIZE_DIR := build/sanitize

.PHONY: all build run test test-release test-sanitize bench clean

all: build
ifdef EXE
	cp $(RELEASE_DIR)/velmora $(EXE)
endif

build:
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS) --target velmora

run: build
	./$(RELEASE_DIR)/velmora

bench: build
	./$(RELEASE_DIR)/velmora bench

test: test-release test-sanitize

test-release:
	$(CMAKE) -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(CMAKE) --build $(RELEASE_DIR) -j $(JOBS)
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

test-sanitize:
	$(CMAKE) -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON >/dev/null
	$(CMAKE) --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
