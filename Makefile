# Shortcuts for the scripts the README names.
.PHONY: play test build bench web
play:
	bash scripts/play.sh
test:
	bash scripts/test.sh
build:
	bash scripts/build.sh
web:
	bash scripts/web.sh
bench: build
	./build/tools/lilyhop_bench
