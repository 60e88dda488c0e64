/* The same reads and writes as sphere, in plain C with stdio: the yardstick
   for what sphere's start-up and dialogue cost. */
#include <fcntl.h>
#include <stdio.h>

struct sphere {
    float x, y, z, radius;
};

static void text(const char* s)
{
    fputs(s, stdout);
    fflush(stdout);
}

static void number(float value)
{
    printf("%g", (double)value);
    fflush(stdout);
}

/* A failed read ends the reading, as it does for a C++ stream: *ok is 0. */
static void readNumber(float* field, int* ok)
{
    if (*ok && scanf("%f", field) != 1) {
        *ok = 0;
    }
}

static void ask(const char* heading, struct sphere* s, int* ok)
{
    text(heading);
    text("\nВведите координаты центра \t");
    readNumber(&s->x, ok);
    readNumber(&s->y, ok);
    readNumber(&s->z, ok);
    text("Введите радиус \t");
    readNumber(&s->radius, ok);
}

static void report(const char* heading, const struct sphere* s)
{
    long double r = s->radius;
    long double pi = 3.141592653589793;
    text(heading);
    text("\nСфера с координатами центра \t");
    number(s->x);
    text(" ");
    number(s->y);
    text(" ");
    number(s->z);
    text("\nи радиусом \t");
    number(s->radius);
    text("\nОбъем сферы =");
    number((float)(r * r * r * 4 * pi * (1.0L / 3)));
    text("\nПлощадь поверхности =");
    number((float)(r * r * 4 * pi));
    text("\n");
}

int main(void)
{
    struct sphere first = {0, 0, 0, 0};
    struct sphere second = {0, 0, 0, 0};
    int ok = 1;
    ask("\n\t Сфера1:", &first, &ok);
    ask("\n\t Сфера2:", &second, &ok);
    report("\n\tВывод данных о сфере1", &first);
    report("\n\tВывод данных о сфере2", &second);
    return open("/dev/tty", O_RDWR | O_NOCTTY) < 0 ? -1 : 0;
}
