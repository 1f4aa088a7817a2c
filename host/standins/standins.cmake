# The accounting component's in-process COM server and the document
# monitor's library.
