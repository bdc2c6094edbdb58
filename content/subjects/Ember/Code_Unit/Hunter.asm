# The hunter bursts into sparks and cries out whenever something hits it. Variables 0 to 3 are
# SELF, KERNEL, MYNATION and MAP; the script's own SPARK is variable 4.
VAR
  1111 "SPARK" 6
ONCREATE
  # SPARK: a phantom of effect class 10 (Spark), kept by the hunter itself.
  6 1 4 0 10
ONCOLLISION
  # Hang the sparks on the hunter (attach mode 3), then queue its hit cry (target sound 2).
  6 3 4 0 3
  7 5 0 -1 2 -1 0 -1 0
